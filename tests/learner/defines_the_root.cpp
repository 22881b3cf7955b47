// A file that defines the program's root as well: told so, status 1.
// verdict: defines bvs, which the program defines
// status: 1
#include "tree/tree.h"

tree_node *bvs;

void tree_put(tree_node **root, tree_node *node)
{
    *root = node;
}
