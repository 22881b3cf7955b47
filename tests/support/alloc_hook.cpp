#include "alloc_hook.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The linker resolves __real_* to the C library and redirects the project's
// calls to __wrap_*. The hook allocates nothing itself: in a static build the
// C and C++ runtimes' own calls come here too, operator new's included.
extern "C" void *__real_malloc(std::size_t size); // NOLINT(bugprone-reserved-identifier)
extern "C" void __real_free(void *block);         // NOLINT(bugprone-reserved-identifier)

namespace {

long fail_at_attempt;
long action_attempt;
void (*action_before)();
long attempts;
long live;

// The blocks allocated since the last reset and not yet freed: an open
// addressing table with linear probing. A slot of an earlier generation is
// empty, so a reset clears the table by starting a new generation.
struct slot {
    void *block;
    unsigned long generation;
};
constexpr std::size_t slot_count = std::size_t{1} << 16;
slot slots[slot_count];
unsigned long generation = 1;

bool empty(std::size_t i) { return slots[i].generation != generation; }

std::size_t home(const void *block)
{
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15U) >> 48) & (slot_count - 1);
}

std::size_t next(std::size_t i) { return (i + 1) & (slot_count - 1); }

void remember(void *block)
{
    if (live + 1 == static_cast<long>(slot_count)) {
        std::fputs("alloc_hook: too many live blocks\n", stderr);
        std::abort();
    }
    std::size_t i = home(block);
    while (!empty(i))
        i = next(i);
    slots[i] = {block, generation};
    ++live;
}

// Forgets block if it is in the table; the slots behind it move up so that
// every block stays reachable from its home slot.
void forget(const void *block)
{
    std::size_t hole = home(block);
    while (!empty(hole) && slots[hole].block != block)
        hole = next(hole);
    if (empty(hole))
        return;
    --live;
    for (std::size_t i = next(hole); !empty(i); i = next(i)) {
        const std::size_t want = home(slots[i].block);
        const bool passes_hole =
            hole <= i ? (want <= hole || want > i) : (want <= hole && want > i);
        if (passes_hole) {
            slots[hole] = slots[i];
            hole = i;
        }
    }
    slots[hole].generation = 0;
}

} // namespace

extern "C" void *__wrap_malloc(std::size_t size) // NOLINT(bugprone-reserved-identifier)
{
    if (++attempts == action_attempt && action_before != nullptr)
        action_before();
    if (attempts == fail_at_attempt)
        return nullptr;
    void *block = __real_malloc(size);
    if (block != nullptr)
        remember(block);
    return block;
}

extern "C" void __wrap_free(void *block) // NOLINT(bugprone-reserved-identifier)
{
    if (block != nullptr)
        forget(block);
    __real_free(block);
}

void alloc_hook_reset(long fail_at)
{
    fail_at_attempt = fail_at;
    attempts = 0;
    live = 0;
    ++generation;
}

void alloc_hook_call_before(long attempt, void (*action)())
{
    action_attempt = attempt;
    action_before = action;
}

long alloc_hook_attempts() { return attempts; }

long alloc_hook_live() { return live; }

bool alloc_hook_failed() { return fail_at_attempt != 0 && attempts >= fail_at_attempt; }
