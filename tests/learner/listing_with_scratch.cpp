// A correct listing of another kind: each level's indentation made in a
// block of its own, released before the next line. Scratch blocks a helper
// releases are not judged, only that they are released.
// verdict: your run does what treeprint does
// status: 0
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
    std::free(indent);
}
