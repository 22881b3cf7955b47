// The whole list module of one's own, in loops, with both programs'
// insertion as the build chooses it.
// verdict: yours: create_item, zarad_rek2, zarad_rek, zarad, freeList; the project's: none
// verdict: chainplace: on chainplace's keys 10 20 30 5 25, your run does what chainplace does
// verdict: chainsplice: on chainsplice's keys 10 20 30 5 25, your run does what chainsplice does
// status: 0
#include "sorted_list/sorted_list.h"
#include <cstdlib>

int create_item(list_item **item, std::int32_t key, list_item *link)
{
    list_item *made = static_cast<list_item *>(std::malloc(sizeof *made));
    *item = made;
    if (made == nullptr)
        return 0;
    made->key = key;
    made->link = link;
    return 1;
}

int zarad_rek2(list_item **position, std::int32_t key)
{
    while ((*position)->key <= key && (*position)->link != nullptr)
        position = &(*position)->link;
    if ((*position)->key <= key)
        position = &(*position)->link;
    return create_item(position, key, *position);
}

void zarad_rek(list_item **position, list_item *item)
{
    while (*position != nullptr && (*position)->key <= item->key)
        position = &(*position)->link;
    item->link = *position;
    *position = item;
}

int zarad(list_item **head, std::int32_t key)
{
    if (head == nullptr)
        return 0;
#if defined(SORTED_LIST_ALLOCATE_AT_PLACE)
    if (*head == nullptr)
        return create_item(head, key, nullptr);
    return zarad_rek2(head, key);
#else
    list_item *item;
    if (!create_item(&item, key, nullptr))
        return 0;
    zarad_rek(head, item);
    return 1;
#endif
}

void freeList(list_item *head)
{
    while (head != nullptr) {
        list_item *next = head->link;
        std::free(head);
        head = next;
    }
}
