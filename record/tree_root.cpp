// treeprint's root for the runs the tools make of the tree's modules in
// their own process, as treeprint's main has it.

#include "tree/tree.h"

tree_node *bvs;
