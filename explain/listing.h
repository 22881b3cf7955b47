#ifndef EXPLAIN_LISTING_H
#define EXPLAIN_LISTING_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// What a tool reads: the file named by its one argument, or its standard
// input when it has none. Ends the tool with a message when it cannot.
std::string read_input(const char *tool, int argc, char **argv);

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

// The first listing of a treeprint run: the lines between its first two
// lines of hyphens. A node's parent is the nearest line above or below that
// is one level shallower, with no shallower line between. Empty when the
// output holds no listing.
std::vector<listed_node> read_tree_listing(const std::string &output);

// The keys of each line of a chainplace or chainsplice run, the empty list's
// line included as an empty list.
std::vector<std::vector<std::int32_t>> read_list_lines(const std::string &output);

#endif
