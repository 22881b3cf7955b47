// The test helpers' own bounds: a program or a walk that writes without end
// is stopped at once, instead of filling the disk.

#include "support/capture.h"
#include "support/files.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

#ifndef _WIN32
TEST(run_command, stops_a_program_that_writes_without_end)
{
    EXPECT_THROW(run_command({"/bin/sh", "-c", "while :; do echo line; done"}), std::runtime_error);
    EXPECT_THROW(run_command({"/bin/sh", "-c", "while :; do echo line; done >&2"}),
                 std::runtime_error);
}

TEST(run_command, removes_the_temporary_files_the_program_leaves)
{
    const program_run run = run_command({"/bin/sh", "-c", "mktemp"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.out.empty());
    const std::string left = run.out.substr(0, run.out.size() - 1);
    std::FILE *still_there = open_file(left, "rb");
    EXPECT_EQ(still_there, nullptr) << left << " is still there";
    if (still_there != nullptr)
        std::fclose(still_there);
}
#endif

TEST(scratch, is_a_file_of_the_temporary_folder_until_it_ends)
{
    std::string path;
    {
        const scratch file("file");
        path = file.path();
        ASSERT_TRUE(write_file(path, "bytes\n")) << path;
        EXPECT_EQ(read_file(path), "bytes\n");
        EXPECT_EQ(read_file(path, 3), "byt");
    }
    EXPECT_EQ(open_file(path, "rb"), nullptr) << path << " is still there";
#ifdef _WIN32
    // Under the windows-czech-user preset the folder is C:\users\Jiří\Temp.
    if (const wchar_t *user = _wgetenv(L"WINE_USER")) {
        EXPECT_NE(path.find("\\" + std::filesystem::path(user).u8string() + "\\"),
                  std::string::npos)
            << path;
    }
#endif
}

TEST(capture_stdout, ends_the_process_when_the_code_writes_without_end)
{
#ifdef _WIN32
    // The same code as elsewhere; under wine the death test's child hangs
    // when CTest keeps the test's output (--output-on-failure).
    GTEST_SKIP() << "GoogleTest's death test hangs under wine";
#endif
    // The death test forks before the capture starts its thread, so the
    // default ("fast") style is safe, also under qemu-user.
    EXPECT_EXIT(capture_stdout([] {
                    for (;;)
                        std::fputs("  12\n", stdout);
                }),
                testing::ExitedWithCode(1), "wrote more than");
}

} // namespace
