// Runs treeprint as a user does, and its test build (the same sources linked
// with the allocation hook) with every allocation refused in turn.

#include "support/run_program.h"
#include "support/tree_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string empty_tree = "(pr\xA0zdn\x98 strom)\n";
const std::string separator(48, '-');
const std::string out_of_memory = "Nedostatek pam\x88ti pro vyps\xA0n\xA1 stromu.\n";
const int insertions = 11;

const tree_model &drawn_tree()
{
    // The program never calls srand, so std::rand yields the same keys on each run and they can be
    // modelled; the static builds the model once for both tests.
    static const tree_model model(unseeded_rand_keys(insertions, 50));
    return model;
}

std::string run_until_listing() { return empty_tree + "\n" + separator + "\n"; }

TEST(treeprint, writes_both_listings_of_the_drawn_keys)
{
    const std::string listing = drawn_tree().listing();
    const program_run run = run_program(TREEPRINT_PATH);

    EXPECT_EQ(run.out, as_text_stream(run_until_listing() + listing + separator + "\n" + listing +
                                      separator + "\n"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);

    std::size_t lines = 0;
    for (char byte : run.out)
        lines += byte == '\n' ? 1 : 0;
    // Three lines up to the first separator, then 11 keys, a separator, 11 keys and a separator: 3
    // + 11 + 1 + 11 + 1.
    EXPECT_EQ(lines, 27U);

    EXPECT_EQ(run_program(TREEPRINT_PATH).out, run.out) << "a second run differs";
}

TEST(treeprint, every_refused_allocation_is_reported_and_nothing_leaks)
{
    const tree_model &model = drawn_tree();
    const std::vector<std::size_t> lines_before_push = model.lines_before_push();

    // Has no bound of its own: it ends at the first run in which nothing was refused, or at a
    // fatal assertion.
    for (int k = 1;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        const probe_run probe = run_probe(TREEPRINT_PROBE_PATH, k);
        const program_run &run = probe.run;
        ASSERT_TRUE(probe.reported);
        EXPECT_EQ(probe.live, 0);

        if (!probe.failed) {
            EXPECT_EQ(run.status, 0);
            // One node per key and one cell per child that print_tree descends to: 11 + 10 = 21
            // attempts, so k = 22 is the first to refuse nothing.
            EXPECT_EQ(probe.attempts, insertions + static_cast<long>(lines_before_push.size()));
            break;
        }
        // A refused node ends main inside the insertion loop, before the first separator is
        // written.
        if (k <= insertions) {
            EXPECT_EQ(run.out, as_text_stream(empty_tree + "\n"));
            EXPECT_EQ(run.err, as_text_stream("Chyba.\n"));
            EXPECT_EQ(run.status, 1);
            continue;
        }
        // Numbers the pushes from one: k = 12 is push 1, whose line count is at index 0.
        const std::size_t push = static_cast<std::size_t>(k - insertions);
        ASSERT_LE(push, lines_before_push.size());
        const std::string listing = model.listing();
        EXPECT_EQ(run.out, as_text_stream(run_until_listing() + listing + separator + "\n" +
                                          model.listing_prefix(lines_before_push[push - 1]) +
                                          out_of_memory + separator + "\n"));
        EXPECT_EQ(run.err, "");
        // print_tree returns nothing, so main carries on and its status depends only on whether
        // the output was written.
        EXPECT_EQ(run.status, 0);
    }
}

} // namespace
