// Linked into GoogleTest binaries that use the allocation hook: every test
// starts with the hook disarmed, with no action and counting from zero, so
// that a test that arms it cannot refuse an allocation of the next one.

#include "support/alloc_hook.h"

#include <gtest/gtest.h>

namespace {

class disarm_hook : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo & /*test*/) override
    {
        alloc_hook_reset(0);
        alloc_hook_call_before(0, nullptr);
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new disarm_hook);
    return true;
}();

} // namespace
