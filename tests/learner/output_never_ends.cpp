// Output that does not end: the line is written while the level is not
// lowered.
// verdict: its output was cut at 65536 bytes, written at line 11 of output_never_ends.cpp (print_node): output that does not end
// status: 3
#include "tree/tree.h"
#include <cstdio>

void print_node(const tree_node *node, int level)
{
    for (int l = level; l >= 0; l++)
        std::printf("  ");
    std::printf("%d\n", node->key);
}
