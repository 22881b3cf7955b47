#ifndef RECORD_RECORDING_H
#define RECORD_RECORDING_H

#include "record/format.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A recording of a run (record/recorder.h), read back. Its bytes are
// described in record/format.h.

// The kinds of the modules' blocks.
enum record_kind : unsigned char {
    record_none = 0,
    record_node = 1,
    record_cell = 2,
    record_item = 3
};

// The environment variable that has a recorded build refuse an allocation
// (record/recorder.h's run_recorded), as RECORDING_REFUSE=KIND:N.
constexpr const char record_refuse_variable[] = "RECORDING_REFUSE";

// A kind of block as that variable's KIND names it: "node", "cell", "item";
// "" for record_none.
inline const char *record_kind_name(record_kind kind)
{
    static const char *const names[] = {"", "node", "cell", "item"};
    return kind <= record_item ? names[kind] : "";
}

struct recorded_function {
    std::string name;
    int allocates; // the kind of block a malloc directly in it makes, 0: none
};

struct recorded_root {
    std::string name;
    std::uint64_t address;
    std::size_t size;
};

// A block's bytes as a store records them: at most record_block_bytes, held
// in the event itself, so that a recording takes no more memory per store
// than its records take bytes.
struct block_bytes {
    unsigned char data[record_block_bytes] = {};
    std::uint8_t count = 0;

    std::size_t size() const { return count; }
    const unsigned char *begin() const { return data; }
    const unsigned char *end() const { return data + count; }
    unsigned char operator[](std::size_t i) const { return data[i]; }
};

struct recorded_event {
    std::uint64_t address = 0;  // allocation, release, store
    std::uint64_t site = 0;     // call: where in the program's file it is made; 0 unknown
    std::uint32_t size = 0;     // allocation, refusal
    std::uint32_t written = 0;  // bytes on standard output by then
    int function = -1;          // call, leave (its return)
    unsigned char block_kind{}; // allocation, refusal: a record_kind
    enum kind_t : unsigned char { call, leave, allocation, refusal, release, jump, store, end };
    kind_t kind = end;
    block_bytes bytes; // store: the block's bytes from then on
};

// The most events a recording may hold, and the most blocks it may hold
// allocated at once: a run of the page tools' most keys (40 for the tree,
// 20 for the list) makes some 1500 events and holds 80 blocks at most;
// treeprint's own run makes some 450. They bound what a recording takes in
// memory, each event 64 bytes on a 64-bit machine.
constexpr std::size_t most_recorded_events = 2048;
constexpr std::size_t most_live_blocks = 256;

struct recording {
    std::string program;
    std::vector<recorded_function> functions;
    std::vector<recorded_root> roots;
    std::vector<recorded_event> events;
    std::string output; // every byte the run wrote to standard output
    int status = 0;     // what main returned
};

// Reads a recording; false with *error saying why when the bytes are not a
// whole recording as the recorder writes one: records cut or of unknown
// kinds, the program's description among its events, calls and returns
// that do not nest (a longjmp leaves the calls above the one it returns
// to), a call still running when main returns, a release or store of a
// block that is not allocated, a store of another size than its block's,
// output that shrinks, anything after the whole output, more events than
// most_recorded_events or more blocks allocated at once than
// most_live_blocks.
bool read_recording(const std::string &bytes, recording &out, std::string *error);

// The length of the fields of a record of tag whose fields start at at in
// bytes, into fields, a call's with its site where sites (the format's
// second version): false when the record is cut or of no kind the recorder
// writes.
bool record_fields_length(const std::string &bytes, std::size_t at, record_tag tag, bool sites,
                          std::size_t &fields);

// The allocation a recording refused: its kind and which of that kind's
// allocations it was (from 1); kind record_none when none was refused.
struct recorded_refusal {
    record_kind kind = record_none;
    long at = 0;
};

// The one refusal of a recording; false when it has more than one, which no
// recorded run makes.
bool refusal_of(const recording &r, recorded_refusal &refusal);

// The fields of a program's blocks and globals, by which two runs' stores
// are compared: a pointer by the allocation of the block it points to,
// every other byte as it is. A byte outside every field is padding.
struct block_field {
    const char *name;
    std::size_t at;   // its offset in the block
    std::size_t size; // its bytes
    bool pointer;     // it holds the address of a block, or null
};

struct block_layout {
    // By the block's record_kind; record_none: each watched global's.
    std::vector<block_field> fields[record_item + 1];
};

// Whether a recording read from a file is a run of the code that made
// made, a recording made here by running that code over the same keys with
// the same refusal, each block filled at its allocation with what the read
// one's block held at its first store (first_stores, record_prefill in
// record/recorder.h): the same program, functions and globals, and step by
// step the same calls, returns, allocations (kinds and sizes), refusals,
// releases (of the same blocks, in allocation order), longjmps and stores,
// each after the same output, the same output and status. A store is
// compared by layout: its bytes the same, but for a pointer, which points
// to the block of the same allocation (where malloc puts a block is the C
// library's, and so are the bytes a block holds before the code stores
// into them, which made takes from read). False with *why naming the first
// step that differs.
bool same_run(const recording &read, const recording &made, const block_layout &layout,
              std::string *why);

// The bytes of each block a recording allocated, in allocation order, as
// its first store recorded them (none: no bytes): what malloc left in the
// block, but the fields the code set before that store.
std::vector<block_bytes> first_stores(const recording &r);

// The lowest address of the blocks a recording allocated (0: none), the
// origin of the offsets the pages show.
std::uint64_t lowest_block(const recording &r);

// The index of the recorded function called name, or -1.
int function_named(const recording &r, const char *name);

// The field of type T at offset at of a block's bytes (zero past their end).
template <class T, class Bytes> T field_of(const Bytes &bytes, std::size_t at)
{
    T value{};
    unsigned char *to = reinterpret_cast<unsigned char *>(&value);
    for (std::size_t i = 0; i < sizeof value && at + i < bytes.size(); ++i)
        to[i] = bytes[at + i];
    return value;
}

// A pointer field of a block's bytes, as the machine that recorded lays it
// out (the reader runs on the same kind of machine).
template <class Bytes> std::uint64_t pointer_of(const Bytes &bytes, std::size_t at)
{
    return static_cast<std::uint64_t>(field_of<std::uintptr_t>(bytes, at));
}

// Blocks by address, with their bytes.
using block_map = std::map<std::uint64_t, std::vector<unsigned char>>;

// The blocks of one singly linked chain whose pointer to the next lies at
// offset link: their addresses from the one no other links to. False when
// they form no single chain: two heads, a cycle, a block off the chain.
bool chain_order(const block_map &blocks, std::size_t link, std::vector<std::uint64_t> &order);

// A recording played back event by event: the memory and the calls as they
// stand after each event applied.
struct replay {
    block_map memory;                     // every watched global and live block, as last stored
    std::map<std::uint64_t, int> kind_of; // the live blocks and their kinds
    std::vector<int> frames;              // the recorded functions running, innermost last

    explicit replay(const recording &r);
    void apply(const recorded_event &e);
    // The innermost running function, or -1.
    int innermost() const { return frames.empty() ? -1 : frames.back(); }
    // The live blocks of one kind.
    block_map blocks_of(int kind) const;
};

#endif
