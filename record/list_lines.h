#ifndef RECORD_LIST_LINES_H
#define RECORD_LIST_LINES_H

#include "record/code_line.h"

// The lines of chainplace's and chainsplice's code that the list page's
// steps highlight, each named once (record/code_line.h); list_lines[l] is
// the line l. zarad differs between the builds: a line of it belongs to one.
namespace list_code {

enum list_line : int {
    main_inserts, // main: if (!zarad(&L, key))
    main_releases_after_failure,
    main_fails, // main: return 1
    main_releases,
    main_returns,
    vypis_empty, // vypis: the empty list's line
    vypis_line,  // vypis: a key of the line
    create_allocates,
    create_refused,      // create_item: return 0 when malloc fails
    create_sets_key,     // create_item: (*item)->key = key
    create_sets_link,    // create_item: (*item)->link = link
    place_zarad_creates, // chainplace's zarad: an empty list's item
    place_zarad_walks,   // chainplace's zarad: zarad_rek2 on a list
    splice_allocates,    // chainsplice's zarad: its malloc
    splice_refused,      // chainsplice's zarad: return 0 when malloc fails
    splice_sets_key,     // chainsplice's zarad: item->key = key
    splice_link_null,    // chainsplice's zarad: item->link = nullptr, into the empty list
    splice_links,        // chainsplice's zarad: *head = item
    splice_done,         // chainsplice's zarad: return 1
    rek2_front,          // zarad_rek2: the new item goes in front of current
    rek2_last,           // zarad_rek2: current is the last item
    rek2_on,             // zarad_rek2: on along the link, and its result
    rek2_front_refused,
    rek2_front_stores, // zarad_rek2: *position = item
    rek2_front_done,
    rek2_last_refused,
    rek2_last_stores, // zarad_rek2: current->link = item
    rek2_last_done,
    rek_front, // zarad_rek: as zarad_rek2's
    rek_last,
    rek_on,
    rek_link_current, // zarad_rek: item->link = current
    rek_front_stores, // zarad_rek: *position = item
    rek_link_null,    // zarad_rek: item->link = nullptr
    rek_last_stores,  // zarad_rek: current->link = item
    rek_return,       // zarad_rek: its closing brace
    free_releases,
    list_line_count
};

} // namespace list_code

// Which build's code a line is of.
enum list_build { both_builds, place_build, splice_build };

struct list_code_line {
    list_build build;
    code_line line;
};

extern const list_code_line list_lines[list_code::list_line_count];

#endif
