// A program or tool whose standard output cannot be written reports the
// failure: the programs and their recorded builds with "Chyba.", the
// explaining tools with a line that names them, all with status 1.

#include "support/files.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct writer {
    const char *name;
    const char *path;
    const char *input; // the program whose output the tool reads, or null
    bool recorded;     // a recorded build, which needs RECORDING
    const char *error; // what it writes on standard error
};

const writer writers[] = {
    {"treeprint", TREEPRINT_PATH, nullptr, false, "Chyba.\n"},
    {"chainplace", CHAINPLACE_PATH, nullptr, false, "Chyba.\n"},
    {"chainsplice", CHAINSPLICE_PATH, nullptr, false, "Chyba.\n"},
    {"treeprint_recorded", TREEPRINT_RECORDED_PATH, nullptr, true, "Chyba.\n"},
    {"chainplace_recorded", CHAINPLACE_RECORDED_PATH, nullptr, true, "Chyba.\n"},
    {"chainsplice_recorded", CHAINSPLICE_RECORDED_PATH, nullptr, true, "Chyba.\n"},
    {"tree_picture", TREE_PICTURE_PATH, TREEPRINT_PATH, false,
     "tree_picture: cannot write standard output\n"},
    {"list_picture", LIST_PICTURE_PATH, CHAINPLACE_PATH, false,
     "list_picture: cannot write standard output\n"},
    {"explain_tree", EXPLAIN_TREE_PATH, TREEPRINT_PATH, false,
     "explain_tree: cannot write standard output\n"},
};

TEST(lost_output, is_an_error_for_every_program_and_tool)
{
    for (stdout_target target : {stdout_target::dev_full, stdout_target::closed}) {
#ifdef _WIN32
        if (target == stdout_target::dev_full)
            continue; // Windows has no device that is always full
#endif
        for (const writer &w : writers) {
            SCOPED_TRACE(std::string(w.name) +
                         (target == stdout_target::closed ? ", closed" : ", full"));
            const scratch input("input");
            const scratch recording("recording");
            std::vector<std::string> argv = {w.path};
            if (w.input != nullptr) {
                ASSERT_TRUE(write_file(input.path(), run_program(w.input).out));
                argv.push_back(input.path());
            }
            environment env;
            if (w.recorded)
                env.emplace_back("RECORDING", recording.path());
            const program_run run = run_built(argv, env, target);
            EXPECT_EQ(run.err, as_text_stream(w.error));
            EXPECT_EQ(run.status, 1);
        }
    }
}

} // namespace
