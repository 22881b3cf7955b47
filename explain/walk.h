#ifndef EXPLAIN_WALK_H
#define EXPLAIN_WALK_H

#include "record/recording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// treeprint's tree and its iterative listing as the real code made them,
// read off a recording of the run (record/recorder.h): the nodes that
// create_node allocated, print_tree's pushes, pops and lines. Addresses are
// offsets from the run's lowest block.

// The keys treeprint draws: its unseeded rand, which starts the sequence
// of srand(1), eleven times modulo 50. Each C library draws its own.
std::vector<std::int32_t> treeprint_keys();

// The C library whose rand draws keys as treeprint does ("glibc", "msvcrt",
// "musl", each computed from its documented generator), or nullptr for
// none of them.
const char *c_library_drawing(const std::vector<std::int32_t> &keys);

// Runs treeprint's steps over keys in this process with the tree's modules
// recorded, the refuse_push-th push refused (0: none): the empty tree
// listed, keys inserted with zarad, both listings between separators, the
// tree released. False with *error saying why when it cannot be recorded.
bool record_tree_run(const std::vector<std::int32_t> &keys, long refuse_push, recording &out,
                     std::string *error);

// The recording's bytes of that run, as a recorded build writes them, with
// any one allocation refused: a node (the insertion fails) or a cell; empty
// with *error saying why when it cannot be recorded.
std::string record_tree_bytes(const std::vector<std::int32_t> &keys, recorded_refusal refusal,
                              std::string *error);

// The same run read back.
bool record_tree_run(const std::vector<std::int32_t> &keys, recorded_refusal refusal,
                     recording &out, std::string *error);

// Whether a recording read from a file is a run of treeprint's code: the
// keys that treeprint draws here, by this C library's rand (all eleven, or
// those up to a refused node, which ends the insertions), at most one
// refusal, and step by step, every store included, the run that the tree's
// modules make here of those keys with that refusal, each block filled as
// the recording's was at its first store (same_run, by the fields of the
// nodes, the stack's cells and bvs). A recording made with another C
// library, whose rand draws other keys, is no run of treeprint here. False
// with *why saying what is not.
bool is_treeprint_run(const recording &r, std::string *why);

struct traced_node {
    std::int32_t key;
    long offset; // the block's address less the lowest block's
    int left;    // the node's index (in insertion order), or -1
    int right;
    int parent; // the node whose son it is, or -1 for the root
    int rank;   // its place in the tree's in-order listing, from 0
    int depth;  // the links from the root down to it: 0 for the root
};

struct traced_cell {
    long offset;
    int node;
};

// One step of the walk. push, pop, empty_pop, refused, jump and release
// come from the recorded allocations, releases, calls and longjmp, line and
// message from the bytes written. current and came_from are derived from
// the tree and the steps before.
struct walk_step {
    enum kind_t { line, push, pop, empty_pop, refused, jump, message, release } kind;
    int node;                       // the node of the line or the cell; -1 when none
    long cell;                      // the cell's offset; -1 when none
    std::string text;               // a line's bytes, without its line end
    std::vector<traced_cell> stack; // after the step, top first
    int current;                    // the walk's current node after the step, or -1
    int came_from;                  // after a pop: -1, or 0 (its left subtree done), 1 (right)
    std::size_t written = 0;        // bytes of the program's output by the step's end
    long event = -1;                // the recording's event the step is read off at
    // The recorded functions running at the step, outermost first. Its
    // initializer spares the aggregate initializations that leave it out
    // g++'s missing-initializer warning.
    std::vector<int> calls = {}; // NOLINT(readability-redundant-member-init)
};

struct traced_walk {
    std::vector<traced_node> nodes; // in insertion order
    int root = -1;
    std::vector<walk_step> steps;
    std::string output; // what print_tree wrote
    std::string fault;  // non-empty when the recording could not be read
};

// The walk of a recording of treeprint's run, or a fault when the recording
// is not one: no print_tree, a node allocated outside create_node, cells
// that form no single chain.
traced_walk walk_of(const recording &r);

// record_tree_run and walk_of; a fault when either fails.
traced_walk trace_walk(const std::vector<std::int32_t> &keys, long refuse_push);

#endif
