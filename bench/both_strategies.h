#ifndef BENCH_BOTH_STRATEGIES_H
#define BENCH_BOTH_STRATEGIES_H

// Both builds of the list module in one binary, under names of their own:
// CMakeLists.txt compiles it once per strategy with every function renamed.

#include "sorted_list/sorted_list.h"

#include <cstdint>

// zarad as chainplace and chainsplice are built with it.
int zarad_place(list_item **head, std::int32_t key);
int zarad_splice(list_item **head, std::int32_t key);

// freeList, the same in both builds.
void freeList_place(list_item *head);

#endif
