#ifndef RECORD_CODE_LINE_H
#define RECORD_CODE_LINE_H

#include <cstddef>
#include <string>
#include <vector>

// A line of one of the programs' functions, named by the code itself: a run
// of consecutive lines of code that stands once in the function, each as it
// reads without its indentation and its comment, and which of them is
// meant. Comments and blank lines are not lines of code, so they neither
// break a run nor stand in for one of its lines. An empty run names the
// function's closing brace.
struct code_line {
    int id; // its name in its table's enum, which it stands at in the table
    const char *function;
    std::vector<std::string> run;
    std::size_t meant = 0;
};

// A line's code: without its indentation, its trailing comment and the
// blanks at its end; empty for a blank line or a comment.
std::string code_of(const std::string &line);

// The index within lines, a function's lines from its first to its closing
// brace, of the line that anchor names; -1 with *count the number of places
// its run stands at (0, or 2 and more) when it does not stand once.
int find_code_line(const std::vector<std::string> &lines, const code_line &anchor,
                   std::size_t *count);

#endif
