// The empty list dereferenced: zarad walks into the empty list.
// verdict: chainplace: on chainplace's keys 10 20 30 5 25, your run differs: it crashed (SIGSEGV) in the project's zarad_rek2 (sorted_list/sorted_list.cpp:23), called from line 9 of empty_list_dereferenced.cpp (zarad): it used a NULL pointer
// verdict: chainsplice: on chainsplice's keys 10 20 30 5 25, your run differs: it crashed (SIGSEGV) in the project's zarad_rek2
// status: 3
#include "sorted_list/sorted_list.h"

int zarad(list_item **head, std::int32_t key)
{
    return zarad_rek2(head, key);
}
