// A run that ends itself: tree_free calls exit.
// verdict: it ended in the release, with status 4, before the program's end (a call of exit?)
// status: 3
#include "tree/tree.h"
#include <cstdlib>

void tree_free(tree_node *root)
{
    (void)root;
    std::exit(4);
}
