// The list released twice over: each item freed, then freed again.
// verdict: chainplace: on chainplace's keys 10 20 30 5 25, your run differs: it releases the item of 5 a second time, at line 14 of released_twice.cpp (freeList)
// status: 3
#include "sorted_list/sorted_list.h"
#include <cstdlib>

void freeList(list_item *head)
{
    for (list_item *item = head; item != nullptr;) {
        list_item *next = item->link;
        std::free(item);
        item = next;
    }
    std::free(head);
}
