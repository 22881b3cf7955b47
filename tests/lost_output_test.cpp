// A program whose standard output cannot be written reports the failure.

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct lost_output_case {
    const char *name;
    const char *path;
    stdout_target target;
};

void PrintTo(const lost_output_case &c, std::ostream *out) { *out << c.name; }

class lost_output : public testing::TestWithParam<lost_output_case> {};

TEST_P(lost_output, is_an_error)
{
#ifdef _WIN32
    if (GetParam().target == stdout_target::dev_full)
        GTEST_SKIP() << "Windows has no device that is always full";
#endif
    const program_run run = run_program(GetParam().path, {}, GetParam().target);
    EXPECT_EQ(run.err, as_text_stream("Chyba.\n"));
    EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    programs, lost_output,
    testing::Values(
        lost_output_case{"treeprint_full_disk", TREEPRINT_PATH, stdout_target::dev_full},
        lost_output_case{"treeprint_closed", TREEPRINT_PATH, stdout_target::closed},
        lost_output_case{"chainplace_full_disk", CHAINPLACE_PATH, stdout_target::dev_full},
        lost_output_case{"chainplace_closed", CHAINPLACE_PATH, stdout_target::closed},
        lost_output_case{"chainsplice_full_disk", CHAINSPLICE_PATH, stdout_target::dev_full},
        lost_output_case{"chainsplice_closed", CHAINSPLICE_PATH, stdout_target::closed}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
