// Recordings that no recorded run makes, as a user might pass one on: made
// by hand from the recorded builds' real ones, record by record, each must
// get one line on standard error and status 1 from the page tools, nothing
// on standard output but, under --json, the refusal as JSON, within the
// bounds of a test's run. The inputs that
// the fuzz target once found failing are cases here too.

#include "explain/walk.h"
#include "record/format.h"
#include "record/recording.h"
#include "sorted_list/sorted_list.h"
#include "support/files.h"
#include "support/run_program.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One record of a recording: its tag and the bytes of its fields.
struct record {
    // bytes_of writes this byte back directly before the fields, so a record's size in the file is
    // one more than the size of fields.
    char tag;
    // Holds any length prefix as well as what it counts, so an edit that makes the contents longer
    // must also write the prefix anew.
    std::string fields;
};

// Encodes value in width bytes, least significant first, whatever the machine's own order is. Bits
// above the width are dropped. For example, number(258, 2) gives the bytes 2 and 1.
std::string number(std::uint64_t value, int width)
{
    std::string bytes;
    for (int i = 0; i < width; ++i, value >>= 8)
        bytes += static_cast<char>(value & 0xFF);
    return bytes;
}

// The inverse of number. The caller must make sure that width bytes are there from at on, since
// nothing here checks the range.
std::uint64_t number_at(const std::string &bytes, std::size_t at, int width)
{
    std::uint64_t value = 0;
    // Goes from the last byte down, so the most significant one is shifted in first: the bytes 2
    // and 1 give 1, then 1 * 256 + 2 = 258. The cast to unsigned char keeps a byte of 0x80 or more
    // from being extended with its sign bits.
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The length of the fields of the record whose tag stands at at, in a
// recording of the format's second version that the reader took whole.
std::size_t fields_length(const std::string &bytes, std::size_t at)
{
    std::size_t fields = 0;
    const auto tag = static_cast<record_tag>(bytes[at]);
    return record_fields_length(bytes, at + 1, tag, true, fields) ? fields : 0;
}

// Splits a well-formed recording into records that can be edited one by one. The magic at the
// front is skipped and not kept, since bytes_of writes it again. A text no longer than the magic
// gives no records.
std::vector<record> records_of(const std::string &bytes)
{
    std::vector<record> records;
    // The loop has no step of its own because a record's length is known only after its tag has
    // been read.
    for (std::size_t at = record_magic_size; at < bytes.size();) {
        const std::size_t n = fields_length(bytes, at);
        records.push_back({bytes[at], bytes.substr(at + 1, n)});
        at += 1 + n;
    }
    return records;
}

// Undoes records_of: for an unedited recording it gives the same records behind the current magic.
// An edited one therefore still starts as a real recording does, and the page tool has to find the
// fault in its records.
std::string bytes_of(const std::vector<record> &records)
{
    std::string bytes(record_magic, record_magic_size);
    for (const record &r : records)
        bytes += r.tag + r.fields;
    return bytes;
}

// A real recording, as records, with what the edits need of it.
struct real_recording {
    std::vector<record> records;
    // The position here is the number that call and return records carry, so the order must stay
    // that of the function records.
    std::vector<std::string> functions; // by index

    // An unknown name marks the test as failed but does not stop it: the 0 returned lets the edit
    // go on to its end with some function's number.
    std::uint16_t function(const std::string &name) const
    {
        for (std::size_t i = 0; i < functions.size(); ++i)
            if (functions[i] == name)
                return static_cast<std::uint16_t>(i);
        ADD_FAILURE() << "no function " << name;
        return 0;
    }
    // The index of the first record of tag after from whose fields start
    // with prefix, or records.size().
    std::size_t find(char tag, const std::string &prefix = "", std::size_t from = 0) const
    {
        // The record at from itself is looked at too, so a search for the next match has to start
        // one past the last. An empty prefix matches whatever the fields hold, and fields shorter
        // than the prefix compare as unequal.
        for (std::size_t i = from; i < records.size(); ++i)
            if (records[i].tag == tag && records[i].fields.compare(0, prefix.size(), prefix) == 0)
                return i;
        // This is no valid index: a caller that subscripts records with the result relies on the
        // record being there.
        return records.size();
    }
    // The prefix is the function's number alone, so a call matches whatever its site is.
    std::size_t call(const std::string &name, std::size_t from = 0) const
    {
        return find(tag_call, number(function(name), width_function), from);
    }
    // Finds the earliest return in the file's order, which for a function that calls itself
    // belongs to an inner call. Records inserted at this index come before the return, while the
    // function is still running.
    std::size_t leave(const std::string &name, std::size_t from = 0) const
    {
        return find(tag_return, number(function(name), width_function), from);
    }
    // The addresses of the blocks of kind, in allocation order.
    std::vector<std::uint64_t> blocks(int kind) const
    {
        // Releases are not looked at, so blocks freed later are listed too, and an address that
        // was allocated twice appears twice.
        std::vector<std::uint64_t> addresses;
        for (const record &r : records)
            if (r.tag == tag_allocation && static_cast<unsigned char>(r.fields[0]) == kind)
                addresses.push_back(number_at(r.fields, width_kind, width_address));
        return addresses;
    }
    // The address of the one watched global, as its record holds it.
    std::string global_address() const
    {
        // The name in front has no fixed length, so the address is counted from the end of the
        // fields, where the address and the size have fixed widths. The bytes are returned as they
        // stand, ready to go into another record.
        const std::string &g = records[find(tag_global)].fields;
        return g.substr(g.size() - width_global_size - width_address, width_address);
    }
    // The last store into address.
    std::size_t last_store(std::uint64_t address) const
    {
        // Each match replaces the one before, so the last in the file wins. Changing that store
        // changes what the block holds from then on, with no later store at the address to put it
        // right again. With no match the result is records.size().
        std::size_t last = records.size();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].tag == tag_bytes &&
                number_at(records[i].fields, 0, width_address) == address)
                last = i;
        return last;
    }
};

// Runs a recorded build with RECORDING naming a scratch file, then reads that file back and splits
// it. The status of the run is not checked here. A non-empty refuse is passed on as
// RECORDING_REFUSE, and an empty one leaves the variable out altogether.
real_recording record_program(const char *path, const std::string &refuse = "")
{
    const scratch file("recording");
    environment env = {{"RECORDING", file.path()}};
    if (!refuse.empty())
        env.emplace_back("RECORDING_REFUSE", refuse);
    run_built({path}, env);
    real_recording real{records_of(read_file(file.path())), {}};
    // Function records are taken in file order, which gives each name its index: the first gets 0.
    // Cutting off the kind and the name's length leaves the bare name.
    for (const record &r : real.records)
        if (r.tag == tag_function)
            real.functions.push_back(r.fields.substr(width_kind + width_name_length));
    return real;
}

// The site is 0 but is still written in full, because a call record of the current format has both
// fields. Without a matching return_of the call stays open.
record call_of(std::uint16_t function)
{
    return {tag_call, number(function, width_function) + number(0, width_site)};
}
record return_of(std::uint16_t function) { return {tag_return, number(function, width_function)}; }

// A pointer as a block's bytes hold it: in the machine's own order, which
// made the recording (a record's own fields are least significant first).
std::string pointer_bytes(std::uint64_t value)
{
    // Converted first, so that the result has as many bytes as a pointer of this build, not the
    // eight of the parameter.
    const auto pointer = static_cast<std::uintptr_t>(value);
    std::string bytes(sizeof pointer, '\0');
    std::memcpy(bytes.data(), &pointer, sizeof pointer);
    return bytes;
}

// A pointer field set to value in a store's bytes.
void set_pointer(record &store, std::size_t offset, std::uint64_t value)
{
    // A store's fields are the address, the length and then the block's bytes, so an offset within
    // the block is moved past the first two. As many bytes go in as come out, which keeps the
    // length prefix true. The store must reach at least to the end of the pointer.
    const std::size_t at = width_address + width_bytes_length + offset;
    store.fields.replace(at, sizeof(void *), pointer_bytes(value));
}

// A key field set to value in a store's bytes, in the machine's order.
void set_key(record &store, std::size_t offset, std::int32_t value)
{
    const std::size_t at = width_address + width_bytes_length + offset;
    store.fields.replace(at, sizeof value,
                         std::string(reinterpret_cast<const char *>(&value), sizeof value));
}

// The pointer or key of a store's bytes at offset.
std::uint64_t pointer_in(const record &store, std::size_t offset)
{
    std::uintptr_t value = 0;
    std::memcpy(&value, store.fields.data() + width_address + width_bytes_length + offset,
                sizeof value);
    return value;
}
std::int32_t key_in(const record &store, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, store.fields.data() + width_address + width_bytes_length + offset,
                sizeof value);
    return value;
}

// The index of the first store into one of blocks after from, or records.size().
std::size_t store_into(const real_recording &r, const std::vector<std::uint64_t> &blocks,
                       std::size_t from = 0)
{
    for (std::size_t i = from; i < r.records.size(); ++i)
        if (r.records[i].tag == tag_bytes &&
            std::find(blocks.begin(), blocks.end(),
                      number_at(r.records[i].fields, 0, width_address)) != blocks.end())
            return i;
    return r.records.size();
}

// A byte of a record's fields changed, at at of them.
void change_byte(record &r, std::size_t at, unsigned char by)
{
    r.fields[at] = static_cast<char>(static_cast<unsigned char>(r.fields[at]) ^ by);
}

// The recording that the recorder linked into this test makes of treeprint's
// steps over keys in a fresh heap, as a recorded build of treeprint over
// other keys would.
std::string recorded_keys(const std::vector<std::int32_t> &keys)
{
    std::string error;
    std::string bytes = record_tree_bytes(keys, {}, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// treeprint's keys with one changed into one it does not draw, keeping the
// order of every key, so that the tree and its listing keep their shape:
// 34 where that can be (glibc's 35), else one more than a key.
struct key_change {
    std::int32_t from;
    std::int32_t to;
};
key_change key_kept_in_order()
{
    const std::vector<std::int32_t> keys = treeprint_keys();
    const auto free_between = [&keys](std::int32_t from, std::int32_t to) {
        for (std::int32_t k : keys)
            if (k != from && k >= std::min(from, to) && k <= std::max(from, to))
                return false;
        return std::to_string(from).size() == std::to_string(to).size();
    };
    for (std::int32_t k : keys)
        if (k != 34 && free_between(k, 34))
            return {k, 34};
    for (std::int32_t k : keys)
        if (free_between(k, k + 1))
            return {k, k + 1};
    ADD_FAILURE() << "no key to change";
    return {0, 0};
}

// A treeprint recording with one key changed in every store of its node and
// in every line of the output that lists it.
std::string key_changed_everywhere(real_recording r)
{
    const key_change change = key_kept_in_order();
    const std::vector<std::uint64_t> nodes = r.blocks(record_node);
    for (std::size_t i = store_into(r, nodes); i < r.records.size();
         i = store_into(r, nodes, i + 1))
        if (key_in(r.records[i], offsetof(tree_node, key)) == change.from)
            set_key(r.records[i], offsetof(tree_node, key), change.to);
    std::string &output = r.records[r.find(tag_output)].fields;
    const std::string from = std::to_string(change.from);
    const std::string to = std::to_string(change.to);
    for (std::size_t at = width_output_length; at < output.size();) {
        const std::size_t end = output.find('\n', at);
        const std::size_t key = output.find_first_not_of(' ', at);
        if (end == std::string::npos)
            break;
        std::size_t stop = end;
        if (stop > at && output[stop - 1] == '\r')
            --stop;
        if (key < stop && output.compare(key, stop - key, from) == 0)
            output.replace(key, from.size(), to);
        at = end + 1;
    }
    return bytes_of(r.records);
}

// Puts added before the record at at, or at the end when at is records.size(). Indexes from at on
// then mean other records, and references into the vector may no longer hold, so both are to be
// taken anew afterwards.
void insert(std::vector<record> &records, std::size_t at, std::vector<record> added)
{
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

// Most edits take the recording by value and change their own copy, and the others only read it,
// so no case sees the changes of another.
struct hostile_case {
    const char *name;
    const char *why;                                 // what the refusal's line says
    std::function<std::string(real_recording)> edit; // the hostile file's bytes
};

// Runs a page tool over recordings and checks that it refuses them as it
// promises, naming the hostile file as file (named) says: under --json the
// refusal on standard output too, as JSON.
void expect_refused(const std::vector<std::string> &argv, const std::string &tool,
                    const std::string &why, const std::string &file)
{
    const program_run run = run_built(argv);
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.rfind(tool + ": " + file, 0), 0U) << run.err;
    EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
    std::string line = run.err.substr(0, run.err.size() - 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (std::find(argv.begin(), argv.end(), "--json") != argv.end())
        EXPECT_EQ(run.out, json_refusal(1, line));
    else
        EXPECT_TRUE(run.out.empty()) << run.out.substr(0, 200);
}

// How a refusal starts to name a file, after the tool's name: the whole
// name in quotes. On Windows the line has the name in the ANSI code page,
// which may lack letters of the temporary folder, and a long name is cut:
// there the opening quote alone.
std::string named(const std::string &path)
{
#ifndef _WIN32
    if (path.size() <= 60 && path.find_first_of("\"\\") == std::string::npos)
        return "\"" + path + "\"";
#else
    (void)path;
#endif
    return "\"";
}

// A recording of a real run with more bytes after it than any recording holds.
std::string longer_than_the_most(const real_recording &r)
{
    return bytes_of(r.records) + std::string(std::size_t{64} << 10, '\0');
}

const char *const too_long = "holds more than 65536 bytes, the most a recording may hold (--help)";

TEST(tree_page, refuses_a_recording_that_no_run_of_treeprint_makes)
{
    const real_recording own = record_program(TREEPRINT_RECORDED_PATH);
    const real_recording refused = record_program(TREEPRINT_RECORDED_PATH, "cell:10");
    const hostile_case cases[] = {
        {"no watched global for bvs", "a store into a block that is not allocated",
         [](real_recording r) {
             r.records.erase(r.records.begin() + static_cast<std::ptrdiff_t>(r.find(tag_global)));
             return bytes_of(r.records);
         }},
        {"the output's position past its end", "the recorded output shrinks",
         [](real_recording r) {
             r.records[r.find(tag_written)].fields = number(1 << 20, width_written);
             return bytes_of(r.records);
         }},
        {"a zarad call with no node", "not a run of treeprint: its event ",
         [](real_recording r) {
             const std::size_t at = r.call("print_tree");
             insert(r.records, at, {call_of(r.function("zarad")), return_of(r.function("zarad"))});
             return bytes_of(r.records);
         }},
        {"a tree_put call with no node", "not a run of treeprint: its event ",
         [](real_recording r) {
             insert(r.records, r.leave("print_tree_rek"),
                    {call_of(r.function("tree_put")), return_of(r.function("tree_put"))});
             return bytes_of(r.records);
         }},
        {"a print_tree_rek0 call with no node", "not a run of treeprint: its event ",
         [](real_recording r) {
             insert(r.records, r.leave("print_tree_rek"),
                    {call_of(r.function("print_tree_rek0")),
                     return_of(r.function("print_tree_rek0"))});
             return bytes_of(r.records);
         }},
        {"a leaf that links back to the root", "'s lchild) is not what treeprint's code makes",
         [](real_recording r) {
             const std::vector<std::uint64_t> nodes = r.blocks(record_node);
             set_pointer(r.records[r.last_store(nodes.back())], offsetof(tree_node, lchild),
                         nodes.front());
             return bytes_of(r.records);
         }},
        {"a node that is its own child", "'s rchild) is not what treeprint's code makes",
         [](real_recording r) {
             const std::vector<std::uint64_t> nodes = r.blocks(record_node);
             set_pointer(r.records[r.last_store(nodes[3])], offsetof(tree_node, rchild), nodes[3]);
             return bytes_of(r.records);
         }},
        {"the root released", "a release of a block that is not allocated",
         [](real_recording r) {
             insert(r.records, r.find(tag_end), {{tag_release, r.global_address()}});
             return bytes_of(r.records);
         }},
        {"an allocation of four gigabytes", "a store of more or fewer bytes than its block holds",
         [](real_recording r) {
             record &a = r.records[r.find(tag_allocation)];
             a.fields.replace(width_kind + width_address, width_block_size,
                              number(0xFFFFFFF0U, width_block_size));
             return bytes_of(r.records);
         }},
        {"a node allocated after the walk", "not a run of treeprint: more insertions than the 11",
         [](real_recording r) {
             const std::uint16_t create = r.function("create_node");
             insert(
                 r.records, r.leave("print_tree"),
                 {call_of(create),
                  {tag_allocation, number(record_node, width_kind) + number(0x7000, width_address) +
                                       number(sizeof(tree_node), width_block_size)},
                  return_of(create)});
             return bytes_of(r.records);
         }},
        {"bytes after the last record", "bytes follow the recording's end",
         [](const real_recording &r) { return bytes_of(r.records) + "E"; }},
        {"two recordings in one file", "bytes follow the recording's end",
         [](const real_recording &r) { return bytes_of(r.records) + bytes_of(r.records); }},
        {"output written by main in many small steps", "more than 2048 events",
         [](real_recording r) {
             // Every byte of the output in a step of its own before the walk.
             std::size_t at = r.call("print_tree");
             std::size_t before = 0;
             for (std::size_t i = 0; i < at; ++i)
                 if (r.records[i].tag == tag_written)
                     before = number_at(r.records[i].fields, 0, width_written);
             std::string &output = r.records[r.find(tag_output)].fields;
             const std::string more(4096, '-');
             output.insert(width_output_length + before, more);
             output.replace(0, width_output_length,
                            number(output.size() - width_output_length, width_output_length));
             for (std::size_t n = 1; n <= more.size(); ++n, ++at)
                 insert(r.records, at,
                        {{tag_written, number(before + n, width_written)}, {tag_jump, ""}});
             for (std::size_t i = at; i < r.records.size(); ++i)
                 if (r.records[i].tag == tag_written)
                     r.records[i].fields =
                         number(number_at(r.records[i].fields, 0, width_written) + more.size(),
                                width_written);
             return bytes_of(r.records);
         }},
        {"a return with no call", "a return of a function whose call is not the innermost",
         [](real_recording r) {
             insert(r.records, r.find(tag_end), {return_of(r.function("zarad"))});
             return bytes_of(r.records);
         }},
        {"a call that main leaves running", "main returns while a recorded call is still running",
         [](real_recording r) {
             insert(r.records, r.find(tag_end), {call_of(r.function("zarad"))});
             return bytes_of(r.records);
         }},
        {"one byte of a node's son changed, mended by its next store",
         "child) is not what treeprint's code makes",
         [](real_recording r) {
             // A left son where the keys have one stored before another
             // store into its node (glibc's), else a right son (msvcrt's).
             const std::vector<std::uint64_t> nodes = r.blocks(record_node);
             for (const std::size_t son :
                  {offsetof(tree_node, lchild), offsetof(tree_node, rchild)})
                 for (std::size_t i = store_into(r, nodes); i < r.records.size();
                      i = store_into(r, nodes, i + 1)) {
                     const std::uint64_t node = number_at(r.records[i].fields, 0, width_address);
                     if (pointer_in(r.records[i], son) != 0 && i != r.last_store(node)) {
                         change_byte(r.records[i], width_address + width_bytes_length + son, 0x01);
                         return bytes_of(r.records);
                     }
                 }
             ADD_FAILURE() << "no store of a son mended later";
             return std::string();
         }},
        {"a stack cell's node changed", "'s node) is not what treeprint's code makes",
         [](real_recording r) {
             const std::vector<std::uint64_t> nodes = r.blocks(record_node);
             record &cell = r.records[store_into(r, r.blocks(record_cell))];
             const std::uint64_t node = pointer_in(cell, offsetof(stack_item, node));
             set_pointer(cell, offsetof(stack_item, node),
                         node == nodes.back() ? nodes.front() : nodes.back());
             return bytes_of(r.records);
         }},
        {"a key changed in its node's stores and in the output",
         "not a run of treeprint: its keys ", key_changed_everywhere},
        {"twelve keys", "not a run of treeprint: more insertions than the 11 treeprint makes",
         [](const real_recording &) {
             std::vector<std::int32_t> keys = treeprint_keys();
             keys.push_back(7);
             return recorded_keys(keys);
         }},
        {"forty keys", "not a run of treeprint: more insertions than the 11 treeprint makes",
         [](const real_recording &) {
             std::vector<std::int32_t> keys = treeprint_keys();
             for (std::int32_t k = 0; keys.size() < 40; ++k)
                 keys.push_back(k);
             return recorded_keys(keys);
         }},
        {"the keys of another C library's rand", "not a run of treeprint: its keys are those ",
         [](const real_recording &) {
             // As a recording made on another platform and carried here.
             const std::vector<std::vector<std::int32_t>> drawn = {
                 {33, 36, 27, 15, 43, 35, 36, 42, 49, 21, 12}, // glibc
                 {41, 17, 34, 0, 19, 24, 28, 8, 12, 14, 5},    // msvcrt
                 {0, 16, 45, 5, 38, 0, 4, 0, 28, 2, 9}};       // musl
             return recorded_keys(drawn[0] != treeprint_keys() ? drawn[0] : drawn[1]);
         }},
        {"keys at the ends of 32 bits", "not a run of treeprint: its keys -2147483648 2147483647",
         [](const real_recording &) {
             return recorded_keys({INT32_MIN, INT32_MAX, 0, -1, 1, INT32_MIN + 1, INT32_MAX - 1, 49,
                                   50, -50, 1000000000});
         }},
        {"a recording's most bytes of one-byte records", "more than 2048 events",
         [](real_recording r) {
             // longjmps before main returns, up to the most bytes a recording holds.
             const std::size_t whole = bytes_of(r.records).size();
             insert(r.records, r.find(tag_end),
                    std::vector<record>((std::size_t{64} << 10) - whole, {tag_jump, ""}));
             return bytes_of(r.records);
         }},
        {"more blocks allocated at once than a run holds",
         "more blocks allocated at once than any run holds",
         [](real_recording r) {
             const std::uint16_t create = r.function("create_node");
             std::vector<record> made = {call_of(create)};
             for (std::uint64_t i = 0; i < 300; ++i)
                 made.push_back({tag_allocation, number(record_node, width_kind) +
                                                     number(0x7000000 + 0x40 * i, width_address) +
                                                     number(sizeof(tree_node), width_block_size)});
             made.push_back(return_of(create));
             insert(r.records, r.leave("print_tree"), made);
             return bytes_of(r.records);
         }},
        {"more bytes than a recording holds", too_long, longer_than_the_most},
    };
    for (const hostile_case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const real_recording *real : {&own, &refused}) {
            const scratch file("hostile");
            ASSERT_TRUE(write_file(file.path(), c.edit(*real)));
            expect_refused({TREE_PAGE_PATH, "--recording=" + file.path()}, "tree_page", c.why,
                           named(file.path()));
            expect_refused({TREE_PAGE_PATH, "--json", "--recording=" + file.path()}, "tree_page",
                           c.why, named(file.path()));
        }
    }
    // The real ones, untouched, make a page.
    for (const real_recording *real : {&own, &refused}) {
        const scratch file("real");
        ASSERT_TRUE(write_file(file.path(), bytes_of(real->records)));
        EXPECT_EQ(run_built({TREE_PAGE_PATH, "--json", "--recording=" + file.path()}).status, 0);
    }
}

TEST(list_page, refuses_a_recording_that_no_run_of_the_list_programs_makes)
{
    const real_recording place = record_program(CHAINPLACE_RECORDED_PATH);
    const real_recording splice = record_program(CHAINSPLICE_RECORDED_PATH);
    const hostile_case cases[] = {
        {"no watched global for L", "a store into a block that is not allocated",
         [](real_recording r) {
             r.records.erase(r.records.begin() + static_cast<std::ptrdiff_t>(r.find(tag_global)));
             return bytes_of(r.records);
         }},
        {"an item linked with no call running", "(a store into L) is not what",
         [](real_recording r) {
             // L set to the last item between two listings.
             const std::vector<std::uint64_t> items = r.blocks(record_item);
             const std::size_t at = r.call("vypis", r.leave("zarad"));
             insert(r.records, at,
                    {{tag_bytes, r.global_address() + number(sizeof(void *), width_bytes_length) +
                                     pointer_bytes(items.back())}});
             return bytes_of(r.records);
         }},
        {"an item whose link points to itself", "'s link) is not what",
         [](real_recording r) {
             const std::vector<std::uint64_t> items = r.blocks(record_item);
             set_pointer(r.records[r.last_store(items[1])], offsetof(list_item, link), items[1]);
             return bytes_of(r.records);
         }},
        {"the head released", "a release of a block that is not allocated",
         [](real_recording r) {
             insert(r.records, r.find(tag_end), {{tag_release, r.global_address()}});
             return bytes_of(r.records);
         }},
        {"an extra insertion", "its event ",
         [](real_recording r) {
             const std::size_t at = r.call("freeList");
             insert(r.records, at, {call_of(r.function("zarad")), return_of(r.function("zarad"))});
             return bytes_of(r.records);
         }},
        {"an allocation of four gigabytes", "a store of more or fewer bytes than its block holds",
         [](real_recording r) {
             record &a = r.records[r.find(tag_allocation)];
             a.fields.replace(width_kind + width_address, width_block_size,
                              number(0xFFFFFFF0U, width_block_size));
             return bytes_of(r.records);
         }},
        {"bytes after the last record", "bytes follow the recording's end",
         [](const real_recording &r) { return bytes_of(r.records) + std::string(1, '\0'); }},
        {"an item's key changed", "'s key) is not what ",
         [](real_recording r) {
             // The first item's, in its last store, while another is inserted.
             record &store = r.records[r.last_store(r.blocks(record_item).front())];
             set_key(store, offsetof(list_item, key), 245);
             return bytes_of(r.records);
         }},
        {"an item's link changed", "a store into the 3rd item",
         [](real_recording r) {
             // The third item's, in its last store: NULL, as it goes last.
             // Not its first: chainsplice stores the item before it sets
             // the link, which holds there what malloc left (zero in a
             // fresh glibc heap, other bytes under ASan or msvcrt), and
             // those bytes the replay takes from the recording.
             record &store = r.records[r.last_store(r.blocks(record_item)[2])];
             change_byte(store, width_address + width_bytes_length + offsetof(list_item, link) + 1,
                         0x5A);
             return bytes_of(r.records);
         }},
        {"more bytes than a recording holds", too_long, longer_than_the_most},
    };
    for (const hostile_case &c : cases) {
        SCOPED_TRACE(c.name);
        const scratch hostile_place("hostile_place");
        const scratch hostile_splice("hostile_splice");
        const scratch real_place("place");
        const scratch real_splice("splice");
        ASSERT_TRUE(write_file(hostile_place.path(), c.edit(place)));
        ASSERT_TRUE(write_file(hostile_splice.path(), c.edit(splice)));
        ASSERT_TRUE(write_file(real_place.path(), bytes_of(place.records)));
        ASSERT_TRUE(write_file(real_splice.path(), bytes_of(splice.records)));
        expect_refused({LIST_PAGE_PATH, "--json", "--recording=" + hostile_place.path(),
                        "--recording=" + real_splice.path()},
                       "list_page", c.why, named(hostile_place.path()));
        expect_refused({LIST_PAGE_PATH, "--recording=" + real_place.path(),
                        "--recording=" + hostile_splice.path()},
                       "list_page", c.why, named(hostile_splice.path()));
    }
}

#ifndef _WIN32
// A file without end is refused as soon as it is longer than a recording, a
// module longer than a module: never read whole.
TEST(page_tools, refuse_a_file_without_end_before_reading_it_whole)
{
    struct endless {
        std::vector<std::string> argv;
        std::string line;
    };
    const std::string more = " holds more than 65536 bytes, the most a recording may hold (--help)";
    const endless cases[] = {
        {{TREE_PAGE_PATH, "--recording=/dev/zero"}, "tree_page: \"/dev/zero\"" + more},
        {{TREE_PAGE_PATH, "--json", "--recording=/dev/urandom"},
         "tree_page: \"/dev/urandom\"" + more},
        {{LIST_PAGE_PATH, "--recording=/dev/zero", "--recording=/dev/zero"},
         "list_page: \"/dev/zero\"" + more},
        {{TREE_PAGE_PATH, "--module=/dev/zero"},
         "tree_page: \"/dev/zero\" holds more than 1048576 bytes, the most a module may hold "
         "(--help)"},
        {{LIST_PAGE_PATH, "--module=/dev/urandom"},
         "list_page: \"/dev/urandom\" holds more than 1048576 bytes, the most a module may hold "
         "(--help)"},
    };
    for (const endless &c : cases) {
        SCOPED_TRACE(c.line);
        const program_run run = run_built(c.argv);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.line + "\n");
        const bool json = std::find(c.argv.begin(), c.argv.end(), "--json") != c.argv.end();
        EXPECT_EQ(run.out, json ? json_refusal(1, c.line) : "") << run.out.substr(0, 200);
    }
}
#endif

// Makes a first-version file out of a real recording by changing the magic and cutting each call's
// fields after the function's number, then reads both files and compares what comes out.
TEST(read_recording, reads_the_formats_first_version_whose_calls_have_no_site)
{
    const real_recording real = record_program(TREEPRINT_RECORDED_PATH);
    std::string first(record_magic_v1, record_magic_size);
    for (const record &r : real.records)
        first += r.tag + (r.tag == tag_call ? r.fields.substr(0, width_function) : r.fields);
    recording now;
    recording then;
    std::string fault;
    ASSERT_TRUE(read_recording(bytes_of(real.records), now, &fault)) << fault;
    ASSERT_TRUE(read_recording(first, then, &fault)) << fault;
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(then.events.size(), now.events.size());
    for (std::size_t i = 0; i < now.events.size(); ++i) {
        EXPECT_EQ(then.events[i].kind, now.events[i].kind);
        EXPECT_EQ(then.events[i].function, now.events[i].function);
        // A call read without a site must come out with 0, not with bytes of the record after it.
        EXPECT_EQ(then.events[i].site, 0U);
    }
    EXPECT_EQ(then.output, now.output);
#if defined(__linux__)
    // Linux knows where the program is loaded: its calls have their sites.
    bool sites = false;
    // One call with a site is enough: this does not ask that each has one.
    for (const recorded_event &e : now.events)
        sites = sites || (e.kind == recorded_event::call && e.site != 0);
    EXPECT_TRUE(sites);
#endif
}

} // namespace

namespace {

// How many bytes of a real recording a sweep changes: every one once, and
// every thrice-th of them twice more; where each run of a tool takes far
// longer, every step-th once: under an emulator (qemu, wine) every 16th,
// under a sanitizer every 8th.
struct sweep_sample {
    std::size_t step;
    std::size_t thrice;
};

sweep_sample sampled(std::size_t thrice)
{
    if (built_programs_run_under_an_emulator())
        return {16, 0};
    if (built_programs_run_under_a_sanitizer)
        return {8, 0};
    return {1, thrice};
}

// Runs a page tool under --json over changed copies of a real recording,
// written into the file that argv[at] names, the bytes changed as sample
// says. Each change is refused with one line and status 1, or gives the
// trace of the real recording, step for step.
void expect_each_change_refused_or_the_same(std::vector<std::string> argv, std::size_t at,
                                            const std::string &bytes, sweep_sample sample)
{
    const scratch file("changed");
    argv[at] = "--recording=" + file.path();
    ASSERT_TRUE(write_file(file.path(), bytes));
    const program_run real = run_built(argv);
    ASSERT_EQ(real.status, 0) << real.err;
    const unsigned char changes[] = {0x01, 0x80, 0xFF};
    for (std::size_t i = 0; i < bytes.size(); i += sample.step)
        for (std::size_t c = 0; c < std::size(changes); ++c) {
            if (c > 0 && (sample.thrice == 0 || i % sample.thrice != 0))
                continue;
            SCOPED_TRACE("byte " + std::to_string(i) + " ^ " + std::to_string(changes[c]));
            std::string changed = bytes;
            changed[i] = static_cast<char>(static_cast<unsigned char>(changed[i]) ^ changes[c]);
            ASSERT_TRUE(write_file(file.path(), changed));
            const program_run run = run_built(argv);
            if (run.status == 0) {
                EXPECT_TRUE(run.out == real.out) << "a trace unlike the real one's";
            } else {
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
            }
            if (::testing::Test::HasFailure())
                return;
        }
}

TEST(tree_page, refuses_or_shows_as_it_is_every_byte_of_a_real_recording_changed)
{
    const real_recording own = record_program(TREEPRINT_RECORDED_PATH);
    expect_each_change_refused_or_the_same({TREE_PAGE_PATH, "--json", ""}, 2, bytes_of(own.records),
                                           sampled(8));
}

TEST(list_page, refuses_or_shows_as_it_is_every_byte_of_a_real_recording_changed)
{
    const real_recording place = record_program(CHAINPLACE_RECORDED_PATH);
    const real_recording splice = record_program(CHAINSPLICE_RECORDED_PATH);
    const scratch place_file("place");
    const scratch splice_file("splice");
    ASSERT_TRUE(write_file(place_file.path(), bytes_of(place.records)));
    ASSERT_TRUE(write_file(splice_file.path(), bytes_of(splice.records)));
    expect_each_change_refused_or_the_same(
        {LIST_PAGE_PATH, "--json", "", "--recording=" + splice_file.path()}, 2,
        bytes_of(place.records), sampled(3));
    expect_each_change_refused_or_the_same(
        {LIST_PAGE_PATH, "--json", "--recording=" + place_file.path(), ""}, 3,
        bytes_of(splice.records), sampled(3));
}

} // namespace
