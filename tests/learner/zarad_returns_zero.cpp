// zarad that returns 0 where it inserted the key: the program takes it for
// an exhausted heap.
// verdict: your zarad returns 0 for 33, as if the heap were exhausted, and the run stops with "Chyba."; in treeprint it returns 1
// status: 3
#include "tree/tree.h"

int zarad(tree_node **root, std::int32_t key)
{
    tree_node *node;
    if (!create_node(&node, key, nullptr, nullptr))
        return 0;
    tree_put(root, node);
    return 0;
}
