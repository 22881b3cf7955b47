#ifndef TESTS_SUPPORT_ALLOC_HOOK_H
#define TESTS_SUPPORT_ALLOC_HOOK_H

// A test binary linked with -Wl,--wrap=malloc,--wrap=free sends every malloc
// and free of its own object files through this hook: the project's code and
// the tests, but not the C and C++ runtimes, which call malloc inside their
// shared libraries. A static build sends the runtimes' calls here too; the
// hook allocates nothing itself, so that they cannot come back into it.

// Starts counting anew: forgets earlier blocks and makes the fail_at-th
// allocation from now on return null (fail_at 0: none fails).
void alloc_hook_reset(long fail_at);

// Makes action run at the attempt-th allocation from the last reset on, just
// before it is made or refused (attempt 0 or a null action: none). A reset
// keeps it; it is the test's to clear.
void alloc_hook_call_before(long attempt, void (*action)());

// Allocations attempted since the last reset, the failed one included.
long alloc_hook_attempts();

// Blocks allocated since the last reset and not yet freed.
long alloc_hook_live();

// Whether the allocation chosen by the last reset has been refused.
bool alloc_hook_failed();

#endif
