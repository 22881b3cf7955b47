#ifndef SORTED_LIST_CHAIN_MAIN_H
#define SORTED_LIST_CHAIN_MAIN_H

#include "sorted_list/sorted_list.h"

// Writes the list at head (null is the empty list) on one line, every key
// right-aligned in five characters; the empty list is the line "(prázdný)".
void vypis(const list_item *head);

#endif
