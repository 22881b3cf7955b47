// The list line writer, and chainplace and chainsplice run as a user runs
// them, with their test builds refusing each allocation in turn.

#include "sorted_list/chain_main.h"
#include "support/capture.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string program_lines[] = {
    "(pr\xA0zdn\x98)\n",      "   10\n",
    "   10   20\n",           "   10   20   30\n",
    "    5   10   20   30\n", "    5   10   20   25   30\n",
};
const int insertions = 5;

std::string first_lines(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += program_lines[i];
    return lines;
}

std::string listed(const std::vector<std::int32_t> &keys)
{
    std::vector<list_item> items(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        items[i] = {keys[i], i + 1 < keys.size() ? &items[i + 1] : nullptr};
    return capture_stdout([&] { vypis(items.empty() ? nullptr : items.data()); });
}

TEST(vypis, writes_each_key_in_five_characters)
{
    struct row {
        std::vector<std::int32_t> keys;
        const char *line;
    };
    const row rows[] = {
        {{}, "(pr\xA0zdn\x98)\n"},
        {{5}, "    5\n"},
        {{10}, "   10\n"},
        {{-7, 0, 42}, "   -7    0   42\n"},
        {{1, 12345}, "    112345\n"},
        {{1, -1234, 123456}, "    1-1234123456\n"},
        {{INT32_MIN}, "-2147483648\n"},
    };
    for (const row &r : rows)
        EXPECT_EQ(listed(r.keys), r.line);
}

struct program {
    const char *name;
    const char *path;
    const char *probe_path;
    const char *last_line_when_changed; // see allocates_its_item_when_its_strategy_does
};

void PrintTo(const program &p, std::ostream *out) { *out << p.name; }

class chain_program : public testing::TestWithParam<program> {};

TEST_P(chain_program, writes_the_six_lines)
{
    const program_run run = run_program(GetParam().path);
    EXPECT_EQ(run.out, as_text_stream(first_lines(insertions + 1)));
    EXPECT_EQ(run.out.size(), as_text_stream("\n").size() == 1 ? 90U : 96U);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_P(chain_program, a_failed_insertion_stops_the_run_and_frees_the_list)
{
    for (int k = 1;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        const probe_run probe = run_probe(GetParam().probe_path, k);
        const program_run &run = probe.run;
        ASSERT_TRUE(probe.reported);
        EXPECT_EQ(probe.live, 0);

        if (!probe.failed) {
            EXPECT_EQ(probe.attempts, insertions);
            EXPECT_EQ(run.out, as_text_stream(first_lines(insertions + 1)));
            EXPECT_EQ(run.status, 0);
            break;
        }
        ASSERT_LE(k, insertions) << "more allocations than insertions";
        EXPECT_EQ(run.out, as_text_stream(first_lines(k)));
        EXPECT_EQ(run.err, as_text_stream("Chyba.\n"));
        EXPECT_EQ(run.status, 1);
    }
}

// The one thing that tells the two programs apart: when the insertion
// allocates its item. The fifth allocation is the insertion of 25 into
// 5 10 20 30, and just before it the test build makes the last key 0.
// chainplace allocates at the place, when its walk has already passed 20 and
// stands before the item of 30: 25 goes there, in front of the changed item.
// chainsplice allocates before its walk, which then finds 0 and not 30 at
// the end, and puts 25 behind it.
TEST_P(chain_program, allocates_its_item_when_its_strategy_does)
{
    const probe_run probe = run_probe(GetParam().probe_path, 0, {{"ALLOC_CHANGE_AT", "5"}});
    EXPECT_EQ(probe.run.status, 0) << probe.run.err;
    EXPECT_EQ(probe.run.out,
              as_text_stream(first_lines(insertions) + GetParam().last_line_when_changed + "\n"));
    EXPECT_EQ(probe.live, 0);
}

INSTANTIATE_TEST_SUITE_P(
    builds, chain_program,
    testing::Values(program{"chainplace", CHAINPLACE_PATH, CHAINPLACE_PROBE_PATH,
                            "    5   10   20   25    0"},
                    program{"chainsplice", CHAINSPLICE_PATH, CHAINSPLICE_PROBE_PATH,
                            "    5   10   20    0   25"}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

TEST(chain_programs, write_the_same_bytes)
{
    EXPECT_EQ(run_program(CHAINPLACE_PATH).out, run_program(CHAINSPLICE_PATH).out);
}

} // namespace
