// A list insertion that loses the items behind the new one.
// verdict: chainplace: on chainplace's keys 10 20 30 5 25, your run differs: after 5 is inserted, your list is 5 (10, 20, 30 are lost); chainplace's is 5, 10, 20, 30
// verdict: chainsplice: on chainsplice's keys 10 20 30 5 25, your run does what chainsplice does
// status: 3
#include "sorted_list/sorted_list.h"

int zarad_rek2(list_item **position, std::int32_t key)
{
    list_item *current = *position;
    list_item *item;
    if (current->key > key) {
        if (!create_item(&item, key, nullptr))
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
