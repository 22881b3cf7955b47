// An item put in front of an equal key: both programs list the same bytes,
// but the second 3 stands before the first.
// keys: 3 1 3 2
// verdict: chainplace: on keys 3 1 3 2, your run differs: after 3 is inserted, your list is 1, the second 3, 3 (3 goes behind every equal key, as the list is kept in the order of insertion); chainplace's is 1, 3, the second 3
// verdict: chainsplice: on keys 3 1 3 2, your run differs: after 3 is inserted, your list is 1, the second 3, 3
// status: 3
#include "sorted_list/sorted_list.h"
#include <cstdlib>

// Every insertion as a loop over the positions, its item made first.
int zarad(list_item **head, std::int32_t key)
{
    if (head == nullptr)
        return 0;
    list_item **position = head;
    while (*position != nullptr && (*position)->key < key)
        position = &(*position)->link;
    return create_item(position, key, *position);
}
