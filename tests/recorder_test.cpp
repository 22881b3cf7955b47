// The recorder itself: code that writes without end is stopped however it
// writes, and the chains of blocks read back from a recording are single.

#include "record/recorder.h"
#include "support/recorded_writer.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Deduces the type of whichever function it is given, so that functions of different signatures
// fit one table of plain addresses.
template <class F> const void *address(F *function)
{
    return reinterpret_cast<const void *>(function);
}

// write_forever is not in the table: write_kilobyte is the one function the recorder is told of,
// and the 1 in writer must match the number of entries here.
const record_function writer_functions[] = {
    {"write_kilobyte", address(&write_kilobyte), record_none}};
const record_program writer = {"writer", writer_functions, 1, nullptr, 0};

TEST(recorder, stops_code_that_writes_without_end_and_allocates_nothing)
{
#ifdef _WIN32
    // As support_test's: GoogleTest's death test cannot start its child
    // under wine (it hangs, or cannot make its file in C:\users\Jiří\Temp).
    GTEST_SKIP() << "GoogleTest's death test does not run under wine";
#endif
    // The block runs in a child process. If record_begin fails, the child leaves the block without
    // exiting and the test fails. Each write_kilobyte call adds 16 lines of 64 bytes, so on POSIX
    // it takes 8192 calls to reach 8388608 bytes and one more to pass it.
    EXPECT_EXIT(
        {
            if (record_begin(writer, record_none, 0))
                write_forever();
        },
        testing::ExitedWithCode(1), "the recorded code wrote more than 8388608 bytes and goes on");
}

TEST(recorder, records_the_calls_and_output_of_the_code_it_is_told_of)
{
    ASSERT_TRUE(record_begin(writer, record_none, 0));
    write_kilobyte();
    std::string output;
    recording r;
    std::string fault;
    ASSERT_TRUE(read_recording(record_end(3, &output), r, &fault)) << fault;
    // Serves for its length alone, as the written lines hold other characters: 16 * 64 = 1024
    // bytes, or 1040 on Windows, where as_text_stream turns each newline into two bytes.
    std::string kilobyte;
    for (int i = 0; i < 16; ++i)
        kilobyte += std::string(63, 'x') + "\n";
    EXPECT_EQ(output.size(), as_text_stream(kilobyte).size());
    EXPECT_EQ(r.output, output);
    EXPECT_EQ(r.status, 3);
    // Fatal, because the lines below index the three events.
    ASSERT_EQ(r.events.size(), 3U);
    EXPECT_EQ(r.events[0].kind, recorded_event::call);
    EXPECT_EQ(r.events[1].kind, recorded_event::leave);
    EXPECT_EQ(r.events[1].written, output.size());
    EXPECT_EQ(r.events[2].kind, recorded_event::end);
}

// A block of a chain: its address and the next one's (0: none).
std::vector<unsigned char> link_to(std::uint64_t next)
{
    // The link is pointer-sized and in the host's byte order, as in a block copied from memory: 8
    // bytes in a 64-bit build, 4 in a 32-bit one.
    const auto pointer = static_cast<std::uintptr_t>(next);
    std::vector<unsigned char> bytes(sizeof pointer);
    std::memcpy(bytes.data(), &pointer, sizeof pointer);
    return bytes;
}

TEST(chain_order, reads_one_chain_and_refuses_anything_else)
{
    struct chain_case {
        const char *name;
        block_map blocks;
        bool single;
        std::vector<std::uint64_t> order;
    };
    // "three" links 0x10 to 0x30 to 0x20, so the order must follow the links and not the
    // addresses. In "a cycle" both blocks are linked to, which leaves no head. In the last case
    // 0x20 links to itself, so a walk from 0x10 would never reach 0.
    const chain_case cases[] = {
        {"none", {}, true, {}},
        {"one", {{0x10, link_to(0)}}, true, {0x10}},
        {"three",
         {{0x10, link_to(0x30)}, {0x20, link_to(0)}, {0x30, link_to(0x20)}},
         true,
         {0x10, 0x30, 0x20}},
        {"two heads", {{0x10, link_to(0)}, {0x20, link_to(0)}}, false, {}},
        {"a cycle", {{0x10, link_to(0x20)}, {0x20, link_to(0x10)}}, false, {}},
        {"a link out of the blocks", {{0x10, link_to(0x90)}}, false, {}},
        {"a block off the chain", {{0x10, link_to(0x20)}, {0x20, link_to(0x20)}}, false, {}},
    };
    for (const chain_case &c : cases) {
        std::vector<std::uint64_t> order;
        EXPECT_EQ(chain_order(c.blocks, 0, order), c.single) << c.name;
        // After a refusal the content of order is left open.
        if (c.single) {
            EXPECT_EQ(order, c.order) << c.name;
        }
    }
}

} // namespace
