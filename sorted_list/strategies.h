#ifndef SORTED_LIST_STRATEGIES_H
#define SORTED_LIST_STRATEGIES_H

// Both builds of the list module in one binary, under names of their own:
// each is compiled with list_strategy (cmake/list_strategy.cmake), which
// names every function of the module, and vypis, with its strategy as
// suffix. The functions do what sorted_list.h and chain_main.h say.

#include "sorted_list/sorted_list.h"

#include <cstdint>

// chainplace's build: the item allocated at its place.
int create_item_place(list_item **item, std::int32_t key, list_item *link);
int zarad_rek2_place(list_item **position, std::int32_t key);
void zarad_rek_place(list_item **position, list_item *item);
int zarad_place(list_item **head, std::int32_t key);
void freeList_place(list_item *head);
void vypis_place(const list_item *head);

// chainsplice's build: a prepared item spliced in.
int create_item_splice(list_item **item, std::int32_t key, list_item *link);
int zarad_rek2_splice(list_item **position, std::int32_t key);
void zarad_rek_splice(list_item **position, list_item *item);
int zarad_splice(list_item **head, std::int32_t key);
void freeList_splice(list_item *head);
void vypis_splice(const list_item *head);

#endif
