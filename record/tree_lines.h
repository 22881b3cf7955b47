#ifndef RECORD_TREE_LINES_H
#define RECORD_TREE_LINES_H

#include "record/code_line.h"

// The lines of treeprint's code that the tree page's steps highlight, each
// named once (record/code_line.h); tree_lines[l] is the line l.
namespace tree_code {

enum tree_line : int {
    main_lists_empty,     // main: print_tree_rek(bvs), before the keys
    main_empty_line,      // main: the empty line after it
    main_inserts,         // main: if (!zarad(&bvs, ...))
    main_first_separator, // main: the separator lines, in order
    main_lists_recursively,
    main_second_separator,
    main_lists_iteratively,
    main_third_separator,
    main_releases,
    main_returns,
    rek_empty,   // print_tree_rek: the empty tree's line
    rek_calls,   // print_tree_rek: print_tree_rek0(root, 0)
    rek0_left,   // print_tree_rek0: the call on the left son
    rek0_line,   // print_tree_rek0: print_node(node, level)
    rek0_right,  // print_tree_rek0: the call on the right son
    rek0_return, // print_tree_rek0: its closing brace
    create_allocates,
    put_compares, // tree_put: the comparison that picks the link
    put_links,    // tree_put: *link = node
    free_releases,
    walk_left_push, // print_tree: the push before going left, and the step left
    walk_left_step,
    walk_line,       // print_tree: print_node on the way down
    walk_right_push, // print_tree: the push before going right, and the step right
    walk_right_step,
    walk_pop,
    walk_climb_line, // print_tree: print_node on the way up
    walk_climb_push, // print_tree: the push on the way up, and the step right
    walk_climb_step,
    walk_jumps, // push_or_abandon: the longjmp back to print_tree
    walk_lands, // print_tree: where longjmp lands, the message and the release
    walk_message,
    walk_releases,
    walk_pushed, // push_or_abandon: *top = cells, after a push that did not fail
    tree_line_count
};

// treeprint draws its keys as std::rand() % treeprint_key_modulus: from 0
// to one less. main_inserts names its line by it, so that a program drawing
// otherwise is no longer found.
constexpr int treeprint_key_modulus = 50;

} // namespace tree_code

extern const code_line tree_lines[tree_code::tree_line_count];

#endif
