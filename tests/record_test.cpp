// The recorded builds as a user runs them: the programs' own output and
// status, and a recording that reads back whole, whose blocks lie where an
// independent log of the real programs' allocations puts them.

#include "record/recording.h"
#include "support/files.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One program under test in its different builds, whose paths are macros set from outside the
// source. The name must be the one the recording itself carries, as the first test compares the
// two.
struct recorded_case {
    const char *name;
    const char *program;
    const char *recorded;
    const char *probe;
};

const recorded_case programs[] = {
    {"treeprint", TREEPRINT_PATH, TREEPRINT_RECORDED_PATH, TREEPRINT_PROBE_PATH},
    {"chainplace", CHAINPLACE_PATH, CHAINPLACE_RECORDED_PATH, CHAINPLACE_PROBE_PATH},
    {"chainsplice", CHAINSPLICE_PATH, CHAINSPLICE_RECORDED_PATH, CHAINSPLICE_PROBE_PATH},
};

// A recorded program's run: its output, status and recording.
struct recorded_run {
    program_run run;
    recording r;
    // Stays false unless read_recording accepts the file. Check it before using r, and print fault
    // when it is false.
    bool read = false;
    std::string fault;
};

// Runs a recorded build with a scratch file named in RECORDING and reads the file back before
// returning, so callers need no path. An empty refuse leaves RECORDING_REFUSE out of the
// environment altogether instead of setting it to an empty value. A failed read is not a test
// failure here: the caller has to check read.
recorded_run run_recorded(const char *path, const std::string &refuse = "")
{
    const scratch file("recording");
    environment env = {{"RECORDING", file.path()}};
    if (!refuse.empty())
        env.emplace_back("RECORDING_REFUSE", refuse);
    recorded_run out;
    out.run = run_built({path}, env);
    out.read = read_recording(read_file(file.path()), out.r, &out.fault);
    return out;
}

TEST(recorded_program, writes_what_the_program_writes_and_records_it)
{
    for (const recorded_case &c : programs) {
        SCOPED_TRACE(c.name);
        const program_run real = run_program(c.program);
        const recorded_run recorded = run_recorded(c.recorded);
        EXPECT_EQ(recorded.run.out, real.out);
        EXPECT_EQ(recorded.run.err, real.err);
        EXPECT_EQ(recorded.run.status, real.status);
        // The checks below use the recording's fields, which mean nothing after a failed read.
        // ASSERT leaves the whole test, so the programs after this one are not tried.
        ASSERT_TRUE(recorded.read) << recorded.fault;
        EXPECT_EQ(recorded.r.program, c.name);
        EXPECT_EQ(recorded.r.output, real.out)
            << "the bytes as the program's text stream wrote them";
        EXPECT_EQ(recorded.r.status, 0);
        // Calling back() on an empty vector is undefined, so this has to end the test before the
        // last event is looked at.
        ASSERT_FALSE(recorded.r.events.empty());
        EXPECT_EQ(recorded.r.events.back().kind, recorded_event::end);
    }
}

// The recorded build is told which allocation to refuse by kind and number, the probe build by a
// count over all kinds. Both have to fail at the same allocation for their output, errors and
// status to be comparable.
TEST(recorded_program, a_refused_allocation_takes_the_programs_failure_path)
{
    struct refusal {
        const char *name;
        const char *recorded;
        const char *probe;
        const char *kind;
        long at;      // the refused one of its kind
        long fail_at; // the same allocation, counted over all of them
    };
    // In treeprint the tenth cell is the 21st allocation, because its 11 nodes and 10 cells make
    // 21 and this cell is the last of them. In the other two programs the items are counted alike
    // both ways, so item 4 is also allocation 4.
    const refusal refusals[] = {
        {"treeprint, the first node", TREEPRINT_RECORDED_PATH, TREEPRINT_PROBE_PATH, "node:1", 1,
         1},
        {"treeprint, the last push", TREEPRINT_RECORDED_PATH, TREEPRINT_PROBE_PATH, "cell:10", 10,
         21},
        {"chainplace, the fourth item", CHAINPLACE_RECORDED_PATH, CHAINPLACE_PROBE_PATH, "item:4",
         4, 4},
        {"chainsplice, the fourth item", CHAINSPLICE_RECORDED_PATH, CHAINSPLICE_PROBE_PATH,
         "item:4", 4, 4},
    };
    for (const refusal &c : refusals) {
        SCOPED_TRACE(c.name);
        const probe_run probe = run_probe(c.probe, c.fail_at);
        const recorded_run recorded = run_recorded(c.recorded, c.kind);
        EXPECT_EQ(recorded.run.out, probe.run.out);
        EXPECT_EQ(recorded.run.err, probe.run.err);
        EXPECT_EQ(recorded.run.status, probe.run.status);
        // The recording has to read back whole even when the program took its failure path, and it
        // carries the status of that failed run.
        ASSERT_TRUE(recorded.read) << recorded.fault;
        EXPECT_EQ(recorded.r.status, probe.run.status);
        // Exactly one refusal event is expected, so a refusal that is left out of the recording or
        // repeated for later allocations fails here.
        long refused = 0;
        for (const recorded_event &e : recorded.r.events)
            refused += e.kind == recorded_event::refusal ? 1 : 0;
        EXPECT_EQ(refused, 1);
    }
}

TEST(recorded_program, refuses_to_run_without_a_file_or_with_a_bad_refusal)
{
    // With no file to record into, the run ends before the program has written anything of its
    // own, which the empty output below checks.
    const program_run bare = run_built({TREEPRINT_RECORDED_PATH}, {{"RECORDING", ""}});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(bare.err, as_text_stream("treeprint: RECORDING names no file to record into\n"));
    // The variable is quoted as every message quotes input: escaped, and at most 60 characters.
    const struct {
        std::string bad;
        // The expected text without its outer quotes, which the message adds below. The long value
        // has 206 characters: 5 of "cell:", 200 ones and an escape character. Its first 30 are
        // "cell:" and 25 ones, its last 30 are 29 ones and the escape character, which counts as
        // one although it is written as four.
        std::string quoted;
    } refusals[] = {
        {"cell", "cell"},
        {"cell:0", "cell:0"},
        {"cell:x", "cell:x"},
        {"tree:1", "tree:1"},
        {"cell:1 ", "cell:1 "},
        {"cell:1\x1b]0;owned\x07", "cell:1\\x1b]0;owned\\x07"},
        {"cell:" + std::string(200, '1') + "\x1b",
         "cell:" + std::string(25, '1') + "\"...\"" + std::string(29, '1') + "\\x1b"},
#ifndef _WIN32 // where the environment reaches a program in the ANSI code page
        {"cell:\xE2\x80\x8B"
         "1",
         "cell:U+200B1"},
        {"cell:1\x9b", "cell:1\\x9b"},
#endif
    };
    for (const auto &r : refusals) {
        const scratch file("recording");
        const program_run run = run_built(
            {TREEPRINT_RECORDED_PATH}, {{"RECORDING", file.path()}, {"RECORDING_REFUSE", r.bad}});
        EXPECT_EQ(run.status, 2) << r.bad;
        EXPECT_EQ(run.out, "") << r.bad;
        EXPECT_EQ(run.err, as_text_stream("treeprint: RECORDING_REFUSE=\"" + r.quoted +
                                          "\": give node:N, cell:N or item:N\n"));
    }
#ifndef _WIN32
    // A file that cannot be written is quoted too.
    const program_run unwritable =
        run_built({TREEPRINT_RECORDED_PATH}, {{"RECORDING", "/no-such-folder/\x1b[2Jrun.rec"}});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.err, "treeprint: cannot write the recording to "
                              "\"/no-such-folder/\\x1b[2Jrun.rec\"\n");
#endif
}

// A refusal past the last allocation of its kind refuses nothing: the run is
// the program's whole run, its output and status unchanged, and a line after
// it says so.
TEST(recorded_program, says_when_its_refusal_refused_nothing)
{
    // The numbers just past the end matter most: treeprint allocates 10 cells and 11 nodes, so
    // cell:11 and node:12 are the first that refuse nothing. The kinds a program does not allocate
    // at all are reported with a count of 0.
    const struct {
        const char *name;
        const char *program;
        const char *recorded;
        const char *refuse;
        const char *allocated;
    } cases[] = {
        {"treeprint", TREEPRINT_PATH, TREEPRINT_RECORDED_PATH, "cell:50", "10 cells"},
        {"treeprint", TREEPRINT_PATH, TREEPRINT_RECORDED_PATH, "cell:11", "10 cells"},
        {"treeprint", TREEPRINT_PATH, TREEPRINT_RECORDED_PATH, "node:12", "11 nodes"},
        {"treeprint", TREEPRINT_PATH, TREEPRINT_RECORDED_PATH, "item:1", "0 items"},
        {"chainplace", CHAINPLACE_PATH, CHAINPLACE_RECORDED_PATH, "node:1", "0 nodes"},
        {"chainsplice", CHAINSPLICE_PATH, CHAINSPLICE_RECORDED_PATH, "item:6", "5 items"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.refuse);
        const program_run real = run_program(c.program);
        const recorded_run recorded = run_recorded(c.recorded, c.refuse);
        EXPECT_EQ(recorded.run.out, real.out);
        EXPECT_EQ(recorded.run.status, real.status);
        // The errors are compared with this one line alone and not with the real run's, since the
        // recorded build adds the line.
        EXPECT_EQ(recorded.run.err,
                  as_text_stream(std::string(c.name) + ": RECORDING_REFUSE=\"" + c.refuse +
                                 "\" refused nothing: the run allocated " + c.allocated + "\n"));
        ASSERT_TRUE(recorded.read) << recorded.fault;
        for (const recorded_event &e : recorded.r.events)
            EXPECT_NE(e.kind, recorded_event::refusal);
    }
    // A refusal that refuses says nothing more.
    EXPECT_EQ(run_recorded(TREEPRINT_RECORDED_PATH, "cell:10").run.err, "");
}

TEST(read_recording, refuses_what_is_not_a_whole_recording)
{
    // Shows first that an unspoiled recording of this program is accepted. Without that, the
    // refusals below could come from a reader that refuses everything.
    const recorded_run whole = run_recorded(CHAINPLACE_RECORDED_PATH);
    ASSERT_TRUE(whole.read) << whole.fault;
    const scratch file("recording");
    // run_recorded hands back only the parsed recording, so the program runs once more here to get
    // the raw bytes.
    run_built({CHAINPLACE_RECORDED_PATH}, {{"RECORDING", file.path()}});
    const std::string bytes = read_file(file.path());
    recording r;
    std::string fault;
    // The cut stops one byte short of the whole, so each proper prefix is tried, the empty one
    // included. A reader that took the end of the bytes for the end of the recording would accept
    // some of them.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(read_recording(bytes.substr(0, cut), r, &fault)) << "cut at " << cut;
    // The replaced header has 7 bytes, the line break included, and substr(7) drops as many, so
    // everything after the header stays as it was.
    EXPECT_FALSE(read_recording("LSREC3\n" + bytes.substr(7), r, &fault));
    EXPECT_EQ(fault, "not a recording");
    // The first 8 bytes are kept from a good recording, so the header passes and the letter after
    // them decides. Z is the mark of an overflowed buffer and has a message of its own, while Q is
    // no mark the reader takes.
    EXPECT_FALSE(read_recording(bytes.substr(0, 8) + "Z", r, &fault));
    EXPECT_EQ(fault, "the recording overflowed its buffer: the run was too long to record");
    EXPECT_FALSE(read_recording(bytes.substr(0, 8) + "Q", r, &fault));
}

#ifdef CHAINPLACE_RECORDED_STATIC_PATH
TEST(recorded_program, linked_statically_records_the_modules_blocks_alone)
{
    // The C library's own allocations (standard output's buffer) come
    // through the hooks too, from inside vypis, and are none of its blocks.
    const recorded_run dynamic = run_recorded(CHAINPLACE_RECORDED_PATH);
    const recorded_run linked = run_recorded(CHAINPLACE_RECORDED_STATIC_PATH);
    ASSERT_TRUE(dynamic.read) << dynamic.fault;
    ASSERT_TRUE(linked.read) << linked.fault;
    EXPECT_EQ(linked.run.out, dynamic.run.out);
    EXPECT_EQ(linked.r.output, dynamic.r.output);
    // Keeps the kind and size of each allocation in order but not its address, since two separate
    // processes need not get the same addresses.
    const auto blocks = [](const recording &r) {
        std::vector<std::pair<int, std::size_t>> kinds;
        for (const recorded_event &e : r.events)
            if (e.kind == recorded_event::allocation)
                kinds.emplace_back(e.block_kind, e.size);
        return kinds;
    };
    EXPECT_EQ(blocks(linked.r), blocks(dynamic.r));
    // Pins the number of chainplace's items, so two lists that are equally empty cannot pass.
    EXPECT_EQ(blocks(linked.r).size(), 5U);
}
#endif

#ifdef ALLOC_LOG_LIBRARY
// The blocks of the modules' sizes in an allocation log, in order: each
// one's size and offset from the first, and the offsets released.
struct logged_blocks {
    // The offsets are relative to the first block listed, so logs of different processes can be
    // compared although their heaps start at different addresses.
    std::vector<std::pair<std::size_t, long>> allocated;
    std::vector<long> released;
};

// Reads a log of records separated by white space. An m record has a size and an address, an f
// record only an address. Blocks are told apart from other allocations by their size alone, so
// this works only while nothing else in the process asks for one of the given sizes.
logged_blocks read_log(const std::string &log, const std::vector<std::size_t> &sizes)
{
    logged_blocks out;
    std::istringstream in(log);
    std::string what;
    // Zero stands for no block seen yet, as no allocation that succeeds has that address.
    std::uint64_t base = 0;
    std::vector<std::uint64_t> ours;
    while (in >> what) {
        std::size_t size = 0;
        std::string address;
        if (what == "f") {
            in >> address;
        } else {
            in >> size >> address;
            // An r record has one word more than the others. Reading it here keeps the next turn
            // of the loop at the start of a record.
            if (what == "r")
                in >> what;
        }
        const std::uint64_t at = std::stoull(address, nullptr, 16);
        if (what == "m" && std::find(sizes.begin(), sizes.end(), size) != sizes.end()) {
            // The first matching block sets the base and gets offset 0. With blocks at 0x1000 and
            // 0x1020 the offsets are 0 and 32.
            base = base == 0 ? at : base;
            ours.push_back(at);
            out.allocated.emplace_back(size, static_cast<long>(at - base));
        } else if (what == "f" && std::find(ours.begin(), ours.end(), at) != ours.end()) {
            out.released.push_back(static_cast<long>(at - base));
        }
    }
    return out;
}

// Compares two runs of each program: the real one, logged by a library loaded before it, and the
// recorded one. The recording is read first, because the sizes of its blocks are what picks the
// program's own blocks out of the log.
TEST(recorded_program, its_blocks_lie_where_the_real_programs_blocks_lie)
{
    for (const recorded_case &c : programs) {
        SCOPED_TRACE(c.name);
        const scratch log("allocations");
        const program_run real =
            run_program(c.program, {{"LD_PRELOAD", ALLOC_LOG_LIBRARY}, {"ALLOC_LOG", log.path()}});
        ASSERT_EQ(real.status, 0) << real.err;
        const recorded_run recorded = run_recorded(c.recorded);
        ASSERT_TRUE(recorded.read) << recorded.fault;

        logged_blocks mine;
        std::vector<std::size_t> sizes;
        std::uint64_t base = 0;
        for (const recorded_event &e : recorded.r.events)
            if (e.kind == recorded_event::allocation) {
                base = base == 0 ? e.address : base;
                mine.allocated.emplace_back(e.size, static_cast<long>(e.address - base));
                // Each size is listed once. The list only serves as a filter, so its order does
                // not matter.
                if (std::find(sizes.begin(), sizes.end(), e.size) == sizes.end())
                    sizes.push_back(e.size);
            }
        // Releases get a loop of their own after the base is known, and their offsets are taken
        // from the same first allocation.
        for (const recorded_event &e : recorded.r.events)
            if (e.kind == recorded_event::release)
                mine.released.push_back(static_cast<long>(e.address - base));
        const logged_blocks logged = read_log(read_file(log.path()), sizes);
        EXPECT_EQ(mine.allocated, logged.allocated);
        EXPECT_EQ(mine.released, logged.released);
        EXPECT_EQ(mine.allocated.front().second, 0);
    }
}

TEST(tree_page, shows_the_nodes_where_the_real_program_allocated_them)
{
    const scratch log("allocations");
    const program_run real =
        run_program(TREEPRINT_PATH, {{"LD_PRELOAD", ALLOC_LOG_LIBRARY}, {"ALLOC_LOG", log.path()}});
    ASSERT_EQ(real.status, 0) << real.err;
    // A node takes 24 bytes with 8-byte pointers and 12 with 4-byte ones. The check below for 11
    // blocks makes sure that this size picks the nodes and nothing else, since treeprint allocates
    // cells as well.
    const logged_blocks logged = read_log(read_file(log.path()), {sizeof(void *) == 8 ? 24U : 12U});
    ASSERT_EQ(logged.allocated.size(), 11U);

    const scratch file("recording");
    run_built({TREEPRINT_RECORDED_PATH}, {{"RECORDING", file.path()}});
    const program_run page = run_built({TREE_PAGE_PATH, "--json", "--recording=" + file.path()});
    ASSERT_EQ(page.status, 0) << page.err;
    // The nodes' offsets, in the order the trace lists them (insertion order).
    const std::size_t begin = page.out.find("\"nodes\":[");
    // The list ends at the first closing bracket after its start, which holds only while no node
    // has an array of its own.
    const std::size_t end = page.out.find(']', begin);
    ASSERT_NE(begin, std::string::npos);
    std::vector<long> shown;
    // The searched text is 9 characters long, so at + 9 is where the number starts, and stol stops
    // at the first character after it. When nothing more is found, at becomes npos, the largest
    // value, which ends the loop too.
    for (std::size_t at = page.out.find("\"offset\":", begin); at < end;
         at = page.out.find("\"offset\":", at + 1))
        shown.push_back(std::stol(page.out.substr(at + 9)));
    std::vector<long> expected;
    for (const auto &[size, offset] : logged.allocated)
        expected.push_back(offset);
    EXPECT_EQ(shown, expected);
}

// The numbers of a JSON text's fields called name, in order ("offset":N),
// and the numbers of its array called name ("keys":[N,...]).
std::vector<long> numbers_of(const std::string &json, const std::string &name)
{
    std::vector<long> numbers;
    // The quotes and the colon make the name match whole, so a longer name that only contains it
    // is not taken.
    const std::string field = "\"" + name + "\":";
    // Searches the whole text at any depth. A field of this name that is not a number would make
    // stol throw.
    for (std::size_t at = json.find(field); at != std::string::npos; at = json.find(field, at + 1))
        numbers.push_back(std::stol(json.substr(at + field.size())));
    return numbers;
}
// Returns the items as text, because they are passed on as arguments. It splits at each comma and
// stops at the first closing bracket, so the items must hold neither. A missing array and an empty
// one both give an empty list.
std::vector<std::string> array_of(const std::string &json, const std::string &name)
{
    const std::string field = "\"" + name + "\":[";
    const std::size_t begin = json.find(field);
    std::vector<std::string> items;
    if (begin == std::string::npos)
        return items;
    const std::size_t first = begin + field.size();
    std::istringstream in(json.substr(first, json.find(']', first) - first));
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

// Typed keys lie in a fresh heap laid out as glibc lays out a fresh
// process's (record/recorder.h), so the programs' own keys, typed, give
// the offsets of their own runs, every node, cell and item, step by step.
TEST(page_tools, put_typed_keys_where_the_real_programs_put_their_own)
{
    if (sizeof(void *) != 8)
        GTEST_SKIP() << "glibc aligns blocks to 16 bytes where a pointer has 4";
    struct tool_case {
        const char *tool;
        // A page tool can take several recordings, one for each program its page shows.
        std::vector<const char *> recorded;
    };
    const tool_case cases[] = {
        {TREE_PAGE_PATH, {TREEPRINT_RECORDED_PATH}},
        {LIST_PAGE_PATH, {CHAINPLACE_RECORDED_PATH, CHAINSPLICE_RECORDED_PATH}},
    };
    for (const tool_case &c : cases) {
        SCOPED_TRACE(c.tool);
        std::vector<std::string> own = {c.tool, "--json"};
        // The scratch files are held outside the loop, so they outlive the turn that made them and
        // are still there when the tool reads them.
        std::vector<std::unique_ptr<scratch>> files;
        for (const char *recorded : c.recorded) {
            files.push_back(std::make_unique<scratch>("recording"));
            run_built({recorded}, {{"RECORDING", files.back()->path()}});
            own.push_back("--recording=" + files.back()->path());
        }
        const program_run recorded = run_built(own);
        ASSERT_EQ(recorded.status, 0) << recorded.err;
        // The second run gets the keys that the first one reported, so both show the same keys,
        // once recorded and once typed.
        std::vector<std::string> typed = {c.tool, "--json"};
        for (const std::string &key : array_of(recorded.out, "keys"))
            typed.push_back(key);
        // The tool and its option make 2, so at least one key must have been found. Otherwise the
        // second run would have no typed keys to place.
        ASSERT_GT(typed.size(), 2U);
        const program_run made = run_built(typed);
        ASSERT_EQ(made.status, 0) << made.err;
        const std::vector<long> offsets = numbers_of(recorded.out, "offset");
        // More than 3 offsets must be above 0, so two lists that are empty or all zero cannot pass
        // as equal.
        EXPECT_GT(std::count_if(offsets.begin(), offsets.end(), [](long n) { return n > 0; }), 3);
        EXPECT_EQ(numbers_of(made.out, "offset"), offsets);
    }
}
#endif

} // namespace
