/*
 * Inserts keys into an ascending list by recursing over the addresses of links, so one store
 * through position changes the head pointer or an inner link alike. A macro picks the zarad that
 * is compiled: zarad_rek2 finds the place and allocates there, or the item is allocated first and
 * zarad_rek only links it in. Both versions handle the empty list themselves, because the
 * recursions read the item at their position at once.
 */
#include "sorted_list/sorted_list.h"

#include <cstdlib>

#if defined(SORTED_LIST_ALLOCATE_AT_PLACE) == defined(SORTED_LIST_SPLICE)
#error "define exactly one of SORTED_LIST_ALLOCATE_AT_PLACE and SORTED_LIST_SPLICE"
#endif

int create_item(list_item **item, std::int32_t key, list_item *link)
{
    *item = static_cast<list_item *>(std::malloc(sizeof **item));
    if (*item == nullptr)
        return 0;
    (*item)->key = key;
    (*item)->link = link;
    return 1;
}

int zarad_rek2(list_item **position, std::int32_t key)
{
    list_item *current = *position;
    list_item *item;
    // With 25 going into 5 10 20 30, the calls pass 5, 10 and 20; at 30 position is the address of
    // 20's link, which takes the new item.
    if (current->key > key) {
        if (!create_item(&item, key, current))
            return 0;
        *position = item;
        return 1;
    }
    if (current->link == nullptr) {
        if (!create_item(&item, key, nullptr))
            return 0;
        current->link = item;
        return 1;
    }
    return zarad_rek2(&current->link, key);
}

void zarad_rek(list_item **position, list_item *item)
{
    list_item *current = *position;
    if (current->key > item->key) {
        item->link = current;
        *position = item;
    } else if (current->link == nullptr) {
        item->link = nullptr;
        current->link = item;
    } else {
        zarad_rek(&current->link, item);
    }
}

#if defined(SORTED_LIST_ALLOCATE_AT_PLACE)

int zarad(list_item **head, std::int32_t key)
{
    if (head == nullptr)
        return 0;
    if (*head == nullptr)
        return create_item(head, key, nullptr); // a failure stores the null it held
    return zarad_rek2(head, key);
}

#else

int zarad(list_item **head, std::int32_t key)
{
    if (head == nullptr)
        return 0;
    auto *item = static_cast<list_item *>(std::malloc(sizeof(list_item)));
    if (item == nullptr)
        return 0;
    item->key = key;
    if (*head == nullptr) {
        item->link = nullptr;
        *head = item;
    } else {
        zarad_rek(head, item);
    }
    return 1;
}

#endif

void freeList(list_item *head)
{
    while (head != nullptr) {
        // Read before the release, since the link goes with the item.
        list_item *next = head->link;
        std::free(head);
        head = next;
    }
}
