// Instruction counts of n sorted insertions of random keys into an empty
// list: by chainplace's zarad, by chainsplice's, and by the same walk over
// std::list.

#include "bench/count.h"
#include "bench/keys.h"
#include "sorted_list/strategies.h"

#include <algorithm>
#include <cstdlib>
#include <list>

namespace {

template <int (*insert)(list_item **, std::int32_t)> void list_insertion(std::int64_t n)
{
    const std::vector<std::int32_t> keys = random_keys(n);
    list_item *head = nullptr;
    measured([&] {
        for (std::int32_t key : keys)
            if (!insert(&head, key))
                std::abort();
    });
    freeList_place(head);
}

void std_list_insertion(std::int64_t n)
{
    const std::vector<std::int32_t> keys = random_keys(n);
    std::list<std::int32_t> list;
    measured([&] {
        for (std::int32_t key : keys)
            list.insert(std::find_if(list.begin(), list.end(),
                                     [key](std::int32_t other) { return other > key; }),
                        key);
    });
}

} // namespace

const count_family count_families[] = {
    {"list_zarad_place", "N^2", 13, list_insertion<zarad_place>},
    {"list_zarad_splice", "N^2", 13, list_insertion<zarad_splice>},
    {"std_list_sorted_insert", "N^2", 13, std_list_insertion},
};
const int count_family_total = sizeof count_families / sizeof count_families[0];
