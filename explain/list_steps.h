#ifndef EXPLAIN_LIST_STEPS_H
#define EXPLAIN_LIST_STEPS_H

#include "explain/variables.h"
#include "record/list_lines.h"
#include "record/recording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A run of chainplace or chainsplice as steps of facts, with no words: what
// each step does, the lines of code it highlights, the calls running, the
// output written so far and the list as it stands. The list page's captions
// are made of these facts (pages/list_captions.h).

enum class list_step_kind {
    insertion,         // main calls zarad(&L, key)
    created,           // create_item allocates the new item into *item, through_head or not
    created_key,       // create_item: (*item)->key = key
    created_link,      // create_item: (*item)->link = link, to named (offset -1: NULL)
    allocated,         // zarad allocates the new item before the walk (chainsplice)
    key_set,           // zarad: item->key = key (chainsplice)
    refused_in_create, // create_item's allocation is refused
    refused_in_zarad,  // zarad's allocation is refused
    looks,             // zarad_rek2 or zarad_rek looks at looked: branch
    link_set,          // zarad or zarad_rek: item->link = named, or nullptr (named.offset -1)
    linked_by_zarad,   // *head = item
    linked_by_rek,     // zarad_rek2 or zarad_rek stores the new item at stored
    rek_returned,      // zarad_rek2 or zarad_rek returns
    inserted,          // zarad returns to main
    listed,            // vypis writes the list
    release,           // main calls freeList
    released,          // freeList returns: count items are free
    end,               // main returns status
};

struct list_step_item {
    long offset = -1;     // from the run's lowest item; -1: none
    std::int32_t key = 0; // 0 for the new item until its key is stored
};

// The new item of an insertion.
struct list_step_fresh {
    long offset = -1; // -1: none yet
    std::int32_t key = 0;
    bool key_set = false; // its key is stored; until then key is 0
    bool linked = false;  // L or an item's link points to it
    long link = -2;       // where its link points: an item's offset, -1 NULL, -2 not set yet
    bool refused = false; // its allocation was refused, in the insertion running
};

struct list_step {
    list_step_kind kind = list_step_kind::end;
    std::vector<list_code::list_line> lines; // highlighted, all of one function
    std::size_t written = 0;                 // bytes of the output by the step's end
    long event = -1;                         // the recording's event the step is made at
    int segment = 0; // 0 the start, k the k-th insertion, the keys' count + 1 the end
    // The step's first line is the one that runs right after the lines of
    // the program's step before (and the calls on them that no step shows):
    // the program runs nothing between them, no test of a loop or a branch
    // and no other line. False at the first step.
    bool follows = false;

    // The list as it stands.
    std::vector<list_step_item> items; // from L
    list_step_fresh fresh;
    int position = -1;               // the position looked at: 0 L, i the link of items[i-1]
    int looked = -1;                 // the item looked at
    int stored = -1;                 // the position just stored into
    std::vector<std::string> frames; // the calls running, innermost first, as code
    // The variables that decide the step, of the innermost call of the
    // function its lines stand in, as they stand once its lines have run
    // (none of them assigns one): zarad_rek2's and zarad_rek's position
    // and current (the item *position held at the call), create_item's
    // item.
    std::vector<step_variable> variables;

    // What the step's words name.
    std::int32_t key = 0;      // the key being inserted
    bool rek2 = false;         // looks, linked_by_rek, rek_returned: zarad_rek2's, not zarad_rek's
    int branch = -1;           // looks: in front of looked (0), behind the last (1), on (2)
    list_step_item named;      // looks: the item looked at; link_set: its target
    list_step_item owner;      // looks, linked_by_rek: the item whose link position is
    bool at_position = false;  // linked_by_rek: *position = item, not current->link = item
    bool nested = false;       // rek_returned: to a call of its own, not to zarad
    bool through_head = false; // created: *item is L, which now points to the new item
    bool unseen = false;       // created_*, key_set, link_set: the field held its value already,
                               // and no store shows it
    std::size_t count = 0;     // released: the items freeList released
    int status = 0;            // end: main's return value
};

// The fields of a list program's blocks, by which a recording's stores are
// compared with its code's (same_run): an item's key and link, and L.
block_layout list_layout();

// The steps of a recorded run of build's program over keys, or none with
// *fault saying why the recording is no such run.
std::vector<list_step> list_steps(const recording &r, const std::vector<std::int32_t> &keys,
                                  list_build build, std::string *fault);

#endif
