#include "alloc_hook.h"

#include <cstddef>
#include <unordered_set>

// The linker resolves __real_* to the C library and redirects the project's
// calls to __wrap_*. The set of live blocks is allocated with operator new,
// which the wrap does not reach, so the hook never sees its own allocations.
extern "C" void *__real_malloc(std::size_t size); // NOLINT(bugprone-reserved-identifier)
extern "C" void __real_free(void *block);         // NOLINT(bugprone-reserved-identifier)

namespace {

long fail_at_attempt;
long attempts;

// Never destroyed: frees may still arrive while static objects are destroyed.
std::unordered_set<void *> &live_blocks()
{
    static auto *blocks = new std::unordered_set<void *>;
    return *blocks;
}

} // namespace

extern "C" void *__wrap_malloc(std::size_t size) // NOLINT(bugprone-reserved-identifier)
{
    if (++attempts == fail_at_attempt)
        return nullptr;
    void *block = __real_malloc(size);
    if (block != nullptr)
        live_blocks().insert(block);
    return block;
}

extern "C" void __wrap_free(void *block) // NOLINT(bugprone-reserved-identifier)
{
    live_blocks().erase(block);
    __real_free(block);
}

void alloc_hook_reset(long fail_at)
{
    fail_at_attempt = fail_at;
    attempts = 0;
    live_blocks().clear();
}

long alloc_hook_attempts() { return attempts; }

long alloc_hook_live() { return static_cast<long>(live_blocks().size()); }

bool alloc_hook_failed() { return fail_at_attempt != 0 && attempts >= fail_at_attempt; }
