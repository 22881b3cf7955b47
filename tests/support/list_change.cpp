// Linked into the list programs' test builds. ALLOC_CHANGE_AT=N changes the
// list at the moment of the N-th allocation, just before it is made: the key
// of its last item becomes 0. Where the new item then goes shows when the
// insertion allocated it: before its walk along the list, or at its place.

#include "alloc_hook.h"
#include "sorted_list/sorted_list.h"

#include <cstdlib>

extern list_item *L;

namespace {

void zero_last_key()
{
    list_item *last = L;
    while (last != nullptr && last->link != nullptr)
        last = last->link;
    if (last != nullptr)
        last->key = 0;
}

const bool armed = [] {
    const char *at = std::getenv("ALLOC_CHANGE_AT");
    if (at != nullptr)
        alloc_hook_call_before(std::strtol(at, nullptr, 10), zero_last_key);
    return at != nullptr;
}();

} // namespace
