#ifndef SORTED_LIST_SORTED_LIST_H
#define SORTED_LIST_SORTED_LIST_H

#include <cstdint>

// One item of a singly linked list kept in ascending order. A list is a
// pointer to its first item, null for the empty list. A position is the
// address of a link: the head pointer or an item's link field.
struct list_item {
    std::int32_t key;
    list_item *link;
};

// Allocates one item into *item (null when the heap is exhausted); returns 1
// with key and link set, or 0 when the allocation failed.
int create_item(list_item **item, std::int32_t key, list_item *link);

// Inserts key at or behind position (whose item is not null) in front of the
// first greater key, allocating the item there; returns 1, or 0 with the list
// unchanged when the heap is exhausted.
int zarad_rek2(list_item **position, std::int32_t key);

// Splices the prepared item at or behind position (whose item is not null) in
// front of the first greater key; overwrites item->link, never fails.
void zarad_rek(list_item **position, list_item *item);

// Inserts key into the list at *head behind every equal key; returns 1, or 0
// with the list unchanged and nothing allocated when head is null or the heap
// is exhausted. The build chooses how: at the place through zarad_rek2
// (SORTED_LIST_ALLOCATE_AT_PLACE) or by splicing through zarad_rek
// (SORTED_LIST_SPLICE).
int zarad(list_item **head, std::int32_t key);

// Releases every item of the list at head (null is the empty list); the
// caller's pointer dangles.
void freeList(list_item *head);

#endif
