// tree_page as a user runs it: its arguments, what it refuses, and the page
// it writes.

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(tree_page, refuses_a_bad_argument_with_one_line_and_status_2)
{
    struct refusal {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string range = ": a key is an integer from -2147483648 to 2147483647\n";
    std::vector<std::string> too_many;
    for (int i = 0; i <= 40; ++i)
        too_many.push_back(std::to_string(i));
    const refusal refusals[] = {
        {{"12", "abc"}, "tree_page: \"abc\" is not a key" + range},
        {{"2147483648"}, "tree_page: \"2147483648\" is not a key" + range},
        {{"-2147483649"}, "tree_page: \"-2147483649\" is not a key" + range},
        {{""}, "tree_page: \"\" is not a key" + range},
        {{"1.5"}, "tree_page: \"1.5\" is not a key" + range},
        {{"--refuse-push=0"},
         "tree_page: \"--refuse-push=0\": --refuse-push takes a push's number from 1, or last\n"},
        {too_many, "tree_page: \"40\": a page draws at most 40 keys legibly\n"},
        {{"--refuse-push=last", "7"},
         "tree_page: --refuse-push=last: a tree of one node makes no push\n"},
    };
    for (const refusal &r : refusals) {
        std::vector<std::string> argv = {TREE_PAGE_PATH};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        const program_run run = run_built(argv);
        EXPECT_EQ(run.status, 2) << r.message;
        EXPECT_EQ(run.out, "") << r.message;
        EXPECT_EQ(run.err, as_text_stream(r.message));
    }
}

TEST(tree_page, writes_one_small_self_contained_page_the_same_in_every_run)
{
    const program_run run = run_built({TREE_PAGE_PATH});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(as_text_stream("<!DOCTYPE html>\n"), 0), 0U);
    EXPECT_LT(run.out.size(), 200U * 1024) << "the page of the programs' run stays small";
    EXPECT_EQ(run.out.find("{{"), std::string::npos) << "a slot of the template is left";
    for (const char *outside : {"src=", "href=", "url(", "@import", "fetch(", "XMLHttpRequest"})
        EXPECT_EQ(run.out.find(outside), std::string::npos) << outside;
    EXPECT_EQ(run_built({TREE_PAGE_PATH}).out, run.out) << "a second run writes another page";

    // Without script the page lists every step: one item per step of the trace.
    const std::string trace = run_built({TREE_PAGE_PATH, "--json"}).out;
    const auto count = [](const std::string &text, const std::string &what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(run.out, "<li>"), count(trace, "\"en\":"));
    EXPECT_GT(count(run.out, "<li>"), 40U);
}

TEST(tree_page, keys_of_ones_own_and_a_refused_push)
{
    const program_run chain = run_built({TREE_PAGE_PATH, "--json", "1", "2", "3"});
    ASSERT_EQ(chain.status, 0) << chain.err;
    EXPECT_NE(chain.out.find("\"keys\":[1,2,3]"), std::string::npos) << chain.out;
    EXPECT_NE(chain.out.find("\"output\":[\"1\",\"  2\",\"    3\"]"), std::string::npos);

    const program_run refused =
        run_built({TREE_PAGE_PATH, "--json", "--refuse-push=2", "5", "3", "8"});
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_NE(refused.out.find("\"output\":[\"  3\",\"5\",\"Nedostatek pam\xC4\x9Bti pro "
                               "vyps\xC3\xA1n\xC3\xAD stromu.\"]"),
              std::string::npos)
        << refused.out;
}

TEST(list_page, refuses_a_bad_argument_and_writes_both_programs_lines)
{
    std::vector<std::string> too_many = {LIST_PAGE_PATH};
    for (int i = 0; i <= 20; ++i)
        too_many.push_back(std::to_string(i));
    const program_run refused = run_built(too_many);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              as_text_stream("list_page: \"20\": a page draws at most 20 keys legibly\n"));
    EXPECT_EQ(run_built({LIST_PAGE_PATH, "--refuse-push=1"}).status, 2);
    const program_run beyond = run_built({LIST_PAGE_PATH, "--refuse-insertion=6"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.err,
              as_text_stream("list_page: --refuse-insertion=6: there are 5 insertions\n"));

    const program_run run = run_built({LIST_PAGE_PATH, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string lines =
        "[\"(pr\xC3\xA1zdn\xC3\xBD)\",\"   10\",\"   10   20\",\"   10   20   30\","
        "\"    5   10   20   30\",\"    5   10   20   25   30\"]";
    EXPECT_NE(run.out.find("\"chainplace\":" + lines), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"chainsplice\":" + lines), std::string::npos);
}

#ifndef _WIN32
TEST(tree_page, a_page_that_cannot_be_written_whole_is_an_error)
{
    const program_run run = run_built({TREE_PAGE_PATH}, {}, stdout_target::dev_full);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tree_page: cannot write the page\n");
}
#endif

} // namespace
