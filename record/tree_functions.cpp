// The functions of the tree's modules that the recorder records. The walk's
// two helpers, push_or_abandon and pop_from, have internal linkage: this
// file compiles tree/stack.cpp itself, in the recorded builds in its place,
// so that they can be named here with the rest.

#include "record/recorder.h"
#include "tree/stack.cpp" // NOLINT(bugprone-suspicious-include)
#include "tree/tree.h"

#include <iterator>

namespace {

template <class F> const void *address(F *function)
{
    return reinterpret_cast<const void *>(function);
}

} // namespace

extern const record_function tree_functions[] = {
    {"zarad", address(&zarad), record_none},
    {"create_node", address(&create_node), record_node},
    {"tree_put", address(&tree_put), record_none},
    {"tree_free", address(&tree_free), record_none},
    {"print_tree_rek", address(&print_tree_rek), record_none},
    {"print_tree_rek0", address(&print_tree_rek0), record_none},
    {"print_node", address(&print_node), record_none},
    {"print_tree", address(&print_tree), record_none},
    {"push_or_abandon", address(&push_or_abandon), record_none},
    {"pop_from", address(&pop_from), record_none},
    {"push_node", address(&push_node), record_none},
    {"pop_node", address(&pop_node), record_none},
    {"list_push", address(&list_push), record_none},
    {"list_pop", address(&list_pop), record_none},
    {"list_create_item", address(&list_create_item), record_cell},
    {"list_free", address(&list_free), record_none},
};
extern const std::size_t tree_function_count = std::size(tree_functions);
