#ifndef EXPLAIN_TREE_STEPS_H
#define EXPLAIN_TREE_STEPS_H

#include "explain/variables.h"
#include "explain/walk.h"
#include "record/recording.h"
#include "record/tree_lines.h"

#include <cstddef>
#include <string>
#include <vector>

// A run of treeprint as steps of facts, with no words: what each step does,
// the lines of code it highlights, the calls running, the output written so
// far and the tree, the recursion and the stack as they stand. The tree
// page's captions are made of these facts (pages/tree_captions.h).

enum class tree_step_kind {
    main_separator,  // main writes a separator line
    main_empty_line, // main writes an empty line
    empty_listing,   // main calls print_tree_rek on the still empty tree
    empty_line,      // print_tree_rek writes the empty tree's line
    insertion,       // main calls zarad(&bvs, key): node is the node to come
    allocation,      // create_node allocates fresh
    comparison,      // tree_put compares fresh's key with compared (derived)
    link,            // *link = node: bvs or a son of parent now points to fresh
    listing,         // main calls print_tree_rek: the recursive listing
    rek0_call,       // a call of print_tree_rek0 on node at level (derived)
    rek0_line,       // print_node writes node, level deep
    rek0_return,     // print_tree_rek0 of node returns
    walk_call,       // main calls print_tree
    walk,            // a step of print_tree's walk (walk_kind)
    release,         // main calls tree_free
    node_freed,      // tree_free frees node, after its subtrees
    released,        // tree_free returns: released nodes are free
    end,             // main returns status
};

struct tree_step {
    tree_step_kind kind = tree_step_kind::end;
    std::vector<tree_code::tree_line> lines; // highlighted, all of one function
    std::size_t written = 0;                 // bytes of the output by the step's end
    long event = -1;                         // the recording's event the step is made at
    // The step's first line is the one that runs right after the lines of
    // the step before (and the calls on them that no step shows): treeprint
    // runs nothing between them, no test of a loop or a branch and no other
    // line. False at the first step.
    bool follows = false;

    // The structures as they stand.
    int inserted = 0;      // nodes linked into the tree: the first inserted of the walk's
    int fresh = -1;        // the node being inserted, from its allocation on
    bool linked = false;   // fresh is linked
    std::vector<int> path; // nodes compared so far on the way down
    int compared = -1;
    int current = -1;                // the walk's current node, or the recursive call's
    std::vector<int> open;           // nodes whose print_tree_rek0 calls are open, innermost first
    std::vector<traced_cell> stack;  // the walk's cells, top first
    traced_cell released = {-1, -1}; // walk pop, release: the cell list_pop or list_free frees
    std::vector<int> freed;          // the nodes tree_free has freed, in order
    std::vector<std::string> frames; // the calls running, innermost first, as code
    long depth = 0;                  // print_tree's depth, in the walk
    bool depth_shown = false;        // false outside the walk and where it is indeterminate
    // The variables that decide the step, of the function its lines stand
    // in, as declared there and as they stand once its lines have run (at
    // a comparison, link already points to the son it chose; at a refused
    // push and the longjmp, as the refusal leaves them): tree_put's node
    // and link, print_tree's top,
    // depth, current and previous (each while it is in scope),
    // print_tree_rek0's node and level, push_or_abandon's node and cells.
    std::vector<step_variable> variables;

    // What the step's words name.
    int node = -1;         // the node the step is about
    bool left = false;     // comparison: the key goes left; link: parent's lchild is stored
    int parent = -1;       // link: the node whose son is stored; -1: bvs
    std::size_t level = 0; // rek0_*: the call's level
    std::size_t count = 0; // released: the nodes tree_free released
    int status = 0;        // end: main's return value
    walk_step::kind_t walk_kind = walk_step::line;
    int came_from = -1;    // walk pop: 0 back from the left subtree, 1 the right
    bool climbing = false; // walk line or push: on the way up, after a pop
};

// The steps of a recorded run of treeprint whose walk (walk_of) is walk.
// The recording is one that is_treeprint_run accepts.
std::vector<tree_step> tree_steps(const recording &r, const traced_walk &walk);

// A node's key as text: "27", "?" for no node.
std::string key_text(const traced_walk &walk, int node);

// A pointer to a node as the calls panel writes an argument: "→27", "NULL".
std::string pointer_text(const traced_walk &walk, int node);

#endif
