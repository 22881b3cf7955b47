#ifndef RECORD_QUOTED_H
#define RECORD_QUOTED_H

#include <cstddef>
#include <string>

// Input as every message of the tools, the recorded builds and the readers
// quotes it: an argument, a file's name, a variable of the environment, a
// line read.

// The most characters of the input a message quotes.
constexpr std::size_t quoted_most = 60;

// text between double quotes, so that a message stays one short line that
// a terminal shows as it is: a double quote and a backslash escaped (\" and
// \\); a control byte, and a byte that is no part of a UTF-8 character, as
// \x1b; a control or invisible character (a zero-width space, a direction
// mark, a no-break space, ...) as U+200B. A text of more than quoted_most
// characters is quoted by its first and its last quoted_most / 2, with
// "..." between them outside the quotes: "first"..."last".
std::string quoted(const std::string &text);

#endif
