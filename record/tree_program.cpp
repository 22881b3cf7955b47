// What the recorder records of treeprint: the tree's modules' functions
// (record/tree_functions.cpp) and the root bvs.

#include "record/recorder.h"
#include "tree/tree.h"

#include <iterator>

extern tree_node *bvs;
extern const record_function tree_functions[];
extern const std::size_t tree_function_count;

namespace {

// The root is a pointer: its own bytes are what is recorded.
const record_root roots[] = {
    {"bvs", static_cast<const void *>(&bvs), sizeof bvs}}; // NOLINT(bugprone-sizeof-expression)

} // namespace

extern const record_program recorded_program = {"treeprint", tree_functions, tree_function_count,
                                                roots, std::size(roots)};
