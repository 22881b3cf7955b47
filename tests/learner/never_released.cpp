// The nodes never released.
// verdict: your run differs: the node of 33, allocated at the project's create_node (tree/tree.cpp:9) in the insertion of 33, is never released
// verdict: also: 8 blocks more are never released
// status: 3
#include "tree/tree.h"

void tree_free(tree_node *root)
{
    (void)root;
}
