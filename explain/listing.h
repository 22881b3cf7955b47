#ifndef EXPLAIN_LISTING_H
#define EXPLAIN_LISTING_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The most a reader of the programs' output reads: a few times what a run
// of 40 keys writes (treeprint writes some 400 bytes of its eleven, 3.6 KB
// of 40 descending ones). With it their output is bounded too: a picture
// of at most some 4 MB.
constexpr std::size_t most_input_bytes = std::size_t{16} << 10;

// What a bounded read found.
enum class bounded_read { whole, too_long, failed };

// Reads in into bytes, at most most + 1 bytes of it: whole when it ends
// within most bytes, too_long when it holds more (of which no more than
// most + 1 were read), failed when it cannot be read.
bounded_read read_at_most(std::FILE *in, std::size_t most, std::string &bytes);

// What a tool reads: the file named by its one argument, or its standard
// input when it has none, whole and at most most_input_bytes; with --help
// its usage, "usage: TOOL [FILE]" and what, goes to standard output and the
// tool ends. Ends the tool with a line on standard error when it cannot
// read its input, or the input is longer than that (status 1), or with its
// usage when it is given more than one argument (status 2).
std::string read_input(const char *tool, const char *what, int argc, char **argv);

// A tool's exit status once it has written all it writes: 0 when every
// byte reached standard output, otherwise 1 after a line on standard error.
int output_status(const char *tool);

// The lines of text, without their "\n" or "\r\n".
std::vector<std::string> split_lines(const std::string &text);

// One line of treeprint's listing, read back as the node it shows. Lines are
// in ascending order, so a node's line number is its rank in the tree.
struct listed_node {
    std::int32_t key;
    int depth;  // two spaces of indentation per level
    int parent; // the parent's line, -1 for the root
    bool left;  // whether it is its parent's left child (it stands above it)
};

// What a tool read, or why the input is not what it reads: the first fault,
// naming its line ("line 7: ..."), or another reason; empty when read.
template <class Content> struct reading {
    Content content;
    std::string fault;
};

// The first listing of a treeprint run: the lines between its first two
// lines of hyphens. A node's parent is the nearest line above or below that
// is one level shallower, with no shallower line between. A fault where
// there is no such listing, or where a line is not a key indented by two
// spaces a level, the depths form no tree, or the keys are not in the order
// of a search tree's listing (ascending, an equal key never left below its
// equal).
reading<std::vector<listed_node>> read_tree_listing(const std::string &output);

// The keys of each line of a chainplace or chainsplice run, the empty list's
// line ("(prázdný)", in Kamenický or in UTF-8) as an empty list. A fault
// where a line is neither that nor integers, or its keys do not ascend.
reading<std::vector<std::vector<std::int32_t>>> read_list_lines(const std::string &output);

#endif
