#ifndef EXPLAIN_WALK_H
#define EXPLAIN_WALK_H

#include <cstdint>
#include <string>
#include <vector>

// treeprint's tree and its iterative listing as the real code made them:
// the nodes inserted with the tree's own zarad, and print_tree run over them
// under the recorder (explain/trace.h). Addresses are offsets from the
// recording's lowest block, so that they are the same from run to run.

// The keys treeprint draws: its unseeded rand, which starts the sequence
// of srand(1), eleven times modulo 50.
std::vector<std::int32_t> treeprint_keys();

struct traced_node {
    std::int32_t key;
    long offset; // the block's address less the lowest block's
    int left;    // the node's index (in insertion order), or -1
    int right;
};

struct traced_cell {
    long offset;
    int node;
};

// One step of the walk. push, pop, refused and release come from the
// recorded allocations and releases, line from the bytes written; the pop
// that ends a walk over a non-empty tree finds the stack empty and releases
// nothing, so it is derived: the walk has ended with every line written.
// current and from are derived from the tree and the steps before.
struct walk_step {
    enum kind_t { line, push, pop, empty_pop, refused, message, release } kind;
    int node;                       // the node of the line or the cell; -1 when none
    long cell;                      // the cell's offset; -1 when none
    std::string text;               // a line's bytes, without its line end
    std::vector<traced_cell> stack; // after the step, top first
    int current;                    // the walk's current node after the step, or -1
    int came_from;                  // after a pop: -1, or 0 (its left subtree done), 1 (right)
};

struct traced_walk {
    std::vector<traced_node> nodes; // in insertion order
    int root = -1;
    std::string recursive_output; // what print_tree_rek wrote, recorded before the walk
    std::vector<walk_step> steps;
    std::string output; // what print_tree wrote
    std::string fault;  // non-empty when the recording could not be read
};

// Inserts keys with zarad, lists them with print_tree_rek and then with
// print_tree, its refuse_push-th push refused (0: none), recording each;
// then releases the tree.
traced_walk trace_walk(const std::vector<std::int32_t> &keys, long refuse_push);

#endif
