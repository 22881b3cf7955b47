// Inserts five fixed keys into a sorted list and prints the list before the
// first insertion and after each one.

#include "sorted_list/chain_main.h"

#include <cinttypes>
#include <cstdio>

void vypis(const list_item *head)
{
    if (head == nullptr) {
        std::fputs("(pr\xA0zdn\x98)\n", stdout);
        return;
    }
    for (const list_item *item = head; item != nullptr; item = item->link)
        std::printf("%5" PRId32, item->key);
    std::fputs("\n", stdout);
}

// Test builds compile this file without main, to call vypis directly.
#ifndef CHAIN_MAIN_WITHOUT_MAIN

list_item *L;

namespace {

const std::int32_t keys[] = {10, 20, 30, 5, 25};

// A listing that could not be written is a failed run: 0 when every byte of
// standard output went out, otherwise 1 after telling so on standard error.
int output_status()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fputs("Chyba.\n", stderr);
    return 1;
}

} // namespace

int main()
{
    vypis(L);
    for (std::int32_t key : keys) {
        if (!zarad(&L, key)) {
            std::fputs("Chyba.\n", stderr);
            freeList(L);
            return 1;
        }
        vypis(L);
    }
    freeList(L);
    return output_status();
}

#endif
