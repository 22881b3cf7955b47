// A correct list insertion written as a loop, of both programs' zarad.
// keys: 3 1 3 2 -7 2147483647
// verdict: chainplace: on keys 3 1 3 2 -7 2147483647, your run does what chainplace does
// verdict: chainsplice: on keys 3 1 3 2 -7 2147483647, your run does what chainsplice does
// status: 0
#include "sorted_list/sorted_list.h"

int zarad(list_item **head, std::int32_t key)
{
    if (head == nullptr)
        return 0;
    list_item **position = head;
    while (*position != nullptr && (*position)->key <= key)
        position = &(*position)->link;
    return create_item(position, key, *position);
}
