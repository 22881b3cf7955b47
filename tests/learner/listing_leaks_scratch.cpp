// The same listing, its scratch block never released.
// verdict: treeprint: on treeprint's keys 33 36 27 15 43 35 36 42 49 21 12, your run differs: the listing leaves 11 blocks unreleased, the first of 7 bytes, allocated at line 12 of listing_leaks_scratch.cpp (print_node)
// status: 3
#include "tree/tree.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

void print_node(const tree_node *node, int level)
{
    const int width = level > 0 ? 2 * level : 0;
    char *indent = static_cast<char *>(std::malloc(static_cast<std::size_t>(width) + 1));
    if (indent == nullptr)
        return;
    std::memset(indent, ' ', static_cast<std::size_t>(width));
    indent[width] = '\0';
    std::printf("%s%d\n", indent, node->key);
}
