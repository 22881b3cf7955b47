// The recorder itself: code that writes without end is stopped however it
// writes, and the chains of blocks read back from a recording are single.

#include "record/recorder.h"
#include "support/recorded_writer.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    EXPECT_EXIT(
        {
            if (record_begin(writer, record_none, 0, heap_of_the_c_library))
                write_forever();
        },
        testing::ExitedWithCode(1), "the recorded code wrote more than 8388608 bytes and goes on");
}

TEST(recorder, records_the_calls_and_output_of_the_code_it_is_told_of)
{
    ASSERT_TRUE(record_begin(writer, record_none, 0, heap_of_the_c_library));
    write_kilobyte();
    std::string output;
    recording r;
    std::string fault;
    ASSERT_TRUE(read_recording(record_end(3, &output), r, &fault)) << fault;
    std::string kilobyte;
    for (int i = 0; i < 16; ++i)
        kilobyte += std::string(63, 'x') + "\n";
    EXPECT_EQ(output.size(), as_text_stream(kilobyte).size());
    EXPECT_EQ(r.output, output);
    EXPECT_EQ(r.status, 3);
    ASSERT_EQ(r.events.size(), 3U);
    EXPECT_EQ(r.events[0].kind, recorded_event::call);
    EXPECT_EQ(r.events[1].kind, recorded_event::leave);
    EXPECT_EQ(r.events[1].written, output.size());
    EXPECT_EQ(r.events[2].kind, recorded_event::end);
}

const record_function block_functions[] = {{"make_block", address(&make_block), record_node},
                                           {"drop_block", address(&drop_block), record_none}};
const record_program blocks = {"blocks", block_functions, 2, nullptr, 0};

// The allocations (a block's size and offset from the lowest, -1 refused)
// and releases (offsets) a run records, in order.
struct heap_run {
    std::vector<std::pair<std::size_t, long>> allocated;
    std::vector<long> released;
};

heap_run heap_events(const recording &r)
{
    const std::uint64_t lowest = lowest_block(r);
    heap_run run;
    for (const recorded_event &e : r.events)
        if (e.kind == recorded_event::allocation)
            run.allocated.emplace_back(e.size, static_cast<long>(e.address - lowest));
        else if (e.kind == recorded_event::refusal)
            run.allocated.emplace_back(e.size, -1);
        else if (e.kind == recorded_event::release)
            run.released.push_back(static_cast<long>(e.address - lowest));
    return run;
}

// Makes blocks of sizes in a fresh heap, refusing the refuse-th (0: none),
// releases the second, makes one block more of each size and releases all
// but the first, which is released after the recording has ended.
heap_run fresh_heap_run(const std::vector<std::size_t> &sizes, long refuse)
{
    EXPECT_TRUE(record_begin(blocks, record_node, refuse, heap_fresh));
    std::vector<void *> made;
    for (std::size_t size : sizes)
        made.push_back(make_block(size));
    drop_block(made[1]);
    for (std::size_t size : sizes)
        made.push_back(make_block(size));
    for (std::size_t i = 2; i < made.size(); ++i)
        drop_block(made[i]);
    recording r;
    std::string fault;
    EXPECT_TRUE(read_recording(record_end(0, nullptr), r, &fault)) << fault;
    drop_block(made[0]); // not the C library's block: left to the next run
    return heap_events(r);
}

TEST(recorder, lays_a_fresh_heap_out_as_a_simple_malloc_at_every_run)
{
    // Chunks of a header and the block, rounded up to two words, at least
    // four; a released chunk taken again by the next block of its size.
    constexpr long w = sizeof(std::size_t);
    const auto chunk = [](long size) {
        return std::max((size + w + 2 * w - 1) / (2 * w) * 2 * w, 4 * w);
    };
    const std::vector<std::size_t> sizes = {24, 16, 100, 8};
    std::vector<long> at = {0};
    for (std::size_t size : sizes)
        at.push_back(at.back() + chunk(static_cast<long>(size)));
    const bool same = chunk(24) == chunk(16); // then 24 takes the chunk 16 released
    const std::vector<std::pair<std::size_t, long>> want = {{24, at[0]},
                                                            {16, at[1]},
                                                            {100, at[2]},
                                                            {8, at[3]},
                                                            {24, at[same ? 1 : 4]},
                                                            {16, at[same ? 4 : 1]},
                                                            {100, at[4] + chunk(24)},
                                                            {8, at[4] + chunk(24) + chunk(100)}};
    void *between = std::malloc(1000); // the process's heap moves between the runs
    const heap_run first = fresh_heap_run(sizes, 0);
    const heap_run second = fresh_heap_run(sizes, 0);
    std::free(between);
    EXPECT_EQ(first.allocated, want);
    EXPECT_EQ(second.allocated, want);
    EXPECT_EQ(first.released.size(), 2 * sizes.size() - 1);
    EXPECT_EQ(second.released, first.released);

    // A refused block takes no room; the blocks after it lie where they would.
    const heap_run refused = fresh_heap_run(sizes, 3);
    EXPECT_EQ(refused.allocated[2], std::make_pair(std::size_t{100}, -1L));
    EXPECT_EQ(refused.allocated[3], std::make_pair(std::size_t{8}, at[2]));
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
