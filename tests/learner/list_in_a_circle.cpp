// An item linked to the head instead of to NULL: the list runs in a circle.
// keys: 1 2
// verdict: chainplace: on keys 1 2, your run differs: after 1 is inserted, your list runs in a circle: 1, then 1 again
// status: 3
#include "sorted_list/sorted_list.h"

int zarad(list_item **head, std::int32_t key)
{
    if (head == nullptr)
        return 0;
    if (*head == nullptr) {
        if (!create_item(head, key, nullptr))
            return 0;
        (*head)->link = *head;
        return 1;
    }
    return zarad_rek2(head, key);
}
