// The demonstration scripts as a user meets them: every run under its
// heading, the Czech text converted to UTF-8 where recode and a UTF-8 locale
// allow it, and otherwise unchanged after one line on how to read it.

#include "support/files.h"
#include "support/kamenicky.h"
#include "support/run_program.h"
#include "support/tree_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string how_to_read = "The Czech text below is in the Kamenicky code page (KEYBCS2), "
                                "unchanged; to read it, install recode and use a UTF-8 locale.\n";

// The shell's own lookup decides: the status is 0 only when it finds a recode command.
bool recode_installed() { return std::system("command -v recode >/dev/null 2>&1") == 0; }

// One environment for the scripts. The utf8 field states what the locale amounts to, and
// converts() relies on it instead of asking the system.
struct terminal {
    const char *name;
    const char *locale;
    bool utf8;
};

void PrintTo(const terminal &t, std::ostream *out) { *out << t.name; }

class demo : public testing::TestWithParam<terminal> {
protected:
    void SetUp() override
    {
        // A null answer means the scripts can run. Skipping here, in SetUp, also keeps the test's
        // body from running.
        if (const char *why = why_scripts_cannot_run_programs())
            GTEST_SKIP() << why;
    }

    // Whether the scripts convert on this terminal.
    static bool converts() { return GetParam().utf8 && recode_installed(); }

    // What the script writes first, and how it shows a program's bytes.
    static std::string preamble() { return converts() ? "" : how_to_read; }
    // The expected bytes are converted by kamenicky_to_utf8 and not by recode, so the script's
    // conversion is compared with a separate one.
    static std::string shown(const std::string &bytes)
    {
        return converts() ? kamenicky_to_utf8(bytes) : bytes;
    }

    static program_run run_script(const char *script, std::vector<std::string> programs)
    {
        // The command becomes /bin/sh, the script, then its arguments in the order given. The
        // vector came by value, so the caller's list stays as it was.
        programs.insert(programs.begin(), {"/bin/sh", script});
        return run_command(programs, {{"LC_ALL", GetParam().locale}});
    }
};

TEST_P(demo, shows_each_program_under_its_name)
{
    std::string expected = preamble();
    const std::pair<std::string, const char *> programs[] = {{"treeprint", TREEPRINT_PATH},
                                                             {"chainplace", CHAINPLACE_PATH},
                                                             {"chainsplice", CHAINSPLICE_PATH}};
    // The expected text comes from running each program directly, so what is tested is the
    // script's headings, order and conversion, whatever the programs write.
    for (const auto &[name, path] : programs)
        expected += "\n== " + name + "\n" + shown(run_program(path).out);

    const program_run run =
        run_script(DEMO_SCRIPT, {TREEPRINT_PATH, CHAINPLACE_PATH, CHAINSPLICE_PATH});
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // These literals do not pass through kamenicky_to_utf8, so they would catch a wrong accented
    // letter even if both conversions agreed on it.
    if (converts()) {
        EXPECT_NE(run.out.find("\n(prázdný strom)\n"), std::string::npos);
        EXPECT_NE(run.out.find("\n(prázdný)\n"), std::string::npos);
    }
}

TEST_P(demo, shows_each_refused_allocation_with_its_outcome)
{
    const std::string empty_tree = "(pr\xA0zdn\x98 strom)\n";
    const std::string separator = std::string(48, '-') + "\n";
    const std::string out_of_memory = "Nedostatek pam\x88ti pro vyps\xA0n\xA1 stromu.\n";
    const tree_model tree(unseeded_rand_keys(11, 50));
    // The number of listing lines already written when the walk makes its last push; refusing that
    // push cuts the listing off just there.
    const std::size_t lines_before_last_push = tree.lines_before_push().back();

    struct refusal {
        std::string heading;
        std::string out;
        std::string err;
        int status;
    };
    // A refused node ends the run with status 1 and a message on standard error. A refused push
    // only shortens the iterative listing: its message goes to standard output, the closing
    // separator still follows and the status is 0. For chainplace three insertions succeed, so the
    // empty line and three lists come before the message.
    const refusal refusals[] = {
        {"treeprint: its first node cannot be allocated", empty_tree + "\n", "Chyba.\n", 1},
        {"treeprint: its iterative listing cannot make its last push",
         empty_tree + "\n" + separator + tree.listing() + separator +
             tree.listing_prefix(lines_before_last_push) + out_of_memory + separator,
         "", 0},
        {"chainplace: its fourth insertion is refused",
         "(pr\xA0zdn\x98)\n   10\n   10   20\n   10   20   30\n", "Chyba.\n", 1},
    };
    // Standard output goes through shown because it holds Czech letters; the expected error texts
    // are plain ASCII and the same on both terminals.
    std::string expected = preamble();
    for (const refusal &r : refusals)
        expected += "\n== " + r.heading + "\n[standard output]\n" + shown(r.out) +
                    "[standard error]\n" + r.err + "[exit status " + std::to_string(r.status) +
                    "]\n";

    const program_run run =
        run_script(FAULTS_SCRIPT, {TREEPRINT_PROBE_PATH, CHAINPLACE_PROBE_PATH});
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_P(demo, explains_the_runs_and_draws_their_pictures)
{
    const scratch pictures_dir("pictures");
    const std::string &dir = pictures_dir.path();
    const program_run run =
        run_script(EXPLAIN_SCRIPT, {TREEPRINT_PATH, CHAINPLACE_PATH, EXPLAIN_TREE_PATH,
                                    TREE_PICTURE_PATH, LIST_PICTURE_PATH, dir});
    // Searching backwards from position 0 can match only at the start, so this also says that no
    // preamble comes first, on either terminal.
    EXPECT_EQ(run.out.rfind("\n== treeprint: the keys in the order it drew them\n", 0), 0U);
    EXPECT_NE(run.out.find("\n== treeprint: the iterative listing line by line, with its stack\n"),
              std::string::npos);
    const std::string pictures = "\n== pictures\n" + dir + "/tree.svg\n" + dir + "/list.svg\n";
    // Checked first because the subtraction below is unsigned: with a shorter output it would wrap
    // round and substr would throw.
    ASSERT_GE(run.out.size(), pictures.size());
    EXPECT_EQ(run.out.substr(run.out.size() - pictures.size()), pictures);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    for (const char *name : {"/tree.svg", "/list.svg"})
        EXPECT_EQ(read_file(dir + name).rfind("<svg ", 0), 0U) << name;
}

// The ascii terminal takes the unconverted path even where recode is installed; the utf8 one takes
// it only where recode is missing.
INSTANTIATE_TEST_SUITE_P(scripts, demo,
                         testing::Values(terminal{"utf8", "C.UTF-8", true},
                                         terminal{"ascii", "C", false}),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
