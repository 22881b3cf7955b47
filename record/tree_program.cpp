// What the recorder records of the tree's modules: their functions, the
// ones that allocate, and the root bvs.

#include "record/recorder.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <iterator>

extern tree_node *bvs;

namespace {

template <class F> const void *address(F *function)
{
    return reinterpret_cast<const void *>(function);
}

const record_function functions[] = {
    {"zarad", address(&zarad), record_none},
    {"create_node", address(&create_node), record_node},
    {"tree_put", address(&tree_put), record_none},
    {"tree_free", address(&tree_free), record_none},
    {"print_tree_rek", address(&print_tree_rek), record_none},
    {"print_tree_rek0", address(&print_tree_rek0), record_none},
    {"print_node", address(&print_node), record_none},
    {"print_tree", address(&print_tree), record_none},
    {"push_node", address(&push_node), record_none},
    {"pop_node", address(&pop_node), record_none},
    {"list_push", address(&list_push), record_none},
    {"list_pop", address(&list_pop), record_none},
    {"list_create_item", address(&list_create_item), record_cell},
    {"list_free", address(&list_free), record_none},
};

// The root is a pointer: its own bytes are what is recorded.
const record_root roots[] = {
    {"bvs", static_cast<const void *>(&bvs), sizeof bvs}}; // NOLINT(bugprone-sizeof-expression)

} // namespace

extern const record_program recorded_program = {"treeprint", functions, std::size(functions), roots,
                                                std::size(roots)};
