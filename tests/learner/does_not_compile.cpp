// A file that does not compile: the compiler's own messages, status 1.
// verdict: does_not_compile.cpp:9
// verdict: does not compile
// status: 1
#include "tree/tree.h"

void tree_put(tree_node **root, tree_node *node)
{
    *root = node
}
