/*
 * Turns the bytes of a recording into checked events and answers questions about them.
 * read_recording picks the format's version by the magic; recording_reader then takes the records
 * one by one, keeping the live blocks, the globals and the running calls, so that an event is
 * checked against the state the earlier ones left. same_run turns two recordings into steps that
 * name blocks by allocation, not address, and compares them in lockstep. replay rebuilds memory
 * and calls by applying events in their order. The functions after read_recording lean on its
 * checks, such as block kinds in range and no block at address 0.
 */
#include "record/recording.h"

#include "record/format.h"

#include <algorithm>
#include <iterator>

namespace {

// The bytes of a recording, read front to back; a read past the end fails
// the reader once and for all.
struct reader {
    // Held by reference, so the string must outlive the reader.
    const std::string &bytes;
    // The next byte to read. It must start no further than bytes.size() and the reads never move
    // it past that, so bytes.size() - at cannot wrap around.
    std::size_t at = 0;
    bool failed = false;

    // Reads n bytes as a little-endian number: the loop starts at the last byte and shifts it up,
    // so the bytes 34 12 give 0x12 << 8 | 0x34, or 0x1234. A read that fails gives 0 and leaves at
    // where it was; callers may carry on with the 0, since read() looks at failed after each
    // record.
    std::uint64_t number(int n)
    {
        if (failed || bytes.size() - at < static_cast<std::size_t>(n)) {
            failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = n - 1; i >= 0; --i)
            value =
                value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        at += static_cast<std::size_t>(n);
        return value;
    }

    // Compares n with the bytes left before moving at, so a huge length in a damaged recording
    // fails here instead of reaching substr. A failure gives an empty string, as does a text of
    // length 0; failed tells the two apart.
    std::string text(std::size_t n)
    {
        if (failed || bytes.size() - at < n) {
            failed = true;
            return {};
        }
        at += n;
        return bytes.substr(at - n, n);
    }

    std::string name() { return text(static_cast<std::size_t>(number(width_name_length))); }
};

// How many events the records from at on hold, at most the most a
// recording may hold: counted before they are read, so that their vector
// takes what they need and no more. The count ends at a record that is
// cut, or of no kind the recorder writes.
std::size_t events_in(const std::string &bytes, std::size_t at, bool sites)
{
    std::size_t events = 0;
    while (at < bytes.size() && events < most_recorded_events) {
        // at moves past the tag here, because record_fields_length measures from the byte after
        // it.
        const auto tag = static_cast<record_tag>(bytes[at++]);
        std::size_t fields = 0;
        if (!record_fields_length(bytes, at, tag, sites, fields))
            break;
        // These records describe the program or its output and push no event, so counting them
        // would reserve too much.
        if (tag != tag_program && tag != tag_function && tag != tag_global && tag != tag_written &&
            tag != tag_output)
            ++events;
        at += fields;
    }
    return events;
}

// The deepest nesting of recorded calls a recording may hold: far more than
// the programs make, few enough to replay.
constexpr std::size_t most_frames = 4096;

// Reads the records after the magic into a recording, checking as it goes
// that they are what the recorder writes: the header first, calls and
// returns that nest (a longjmp aside), releases and stores of live blocks,
// output that only grows, every call closed when main returns, the whole
// output last, and nothing after it.
class recording_reader {
public:
    // bytes must already be known to begin with a magic, since reading starts right after it, and
    // out must be empty, since the records are appended to it. Both are kept by reference.
    recording_reader(const std::string &bytes, recording &out, bool sites)
        : in_{bytes, record_magic_size}, out_(out), sites_(sites)
    {
    }

    // Empty when the bytes are a whole recording; otherwise why not.
    std::string read()
    {
        out_.events.reserve(events_in(in_.bytes, record_magic_size, sites_));
        while (fault_.empty() && !whole_) {
            if (in_.at >= in_.bytes.size())
                return "the recording ends before the run's end";
            const auto tag = static_cast<record_tag>(in_.bytes[in_.at++]);
            record(tag);
            // Looked at before fault_: a cut record reads as zeros, which may have set a fault of
            // their own, such as a global of size 0, while the missing bytes are the real cause.
            if (in_.failed)
                return "the recording ends before the run's end";
        }
        if (!fault_.empty())
            return fault_;
        if (in_.at != in_.bytes.size())
            return "bytes follow the recording's end";
        // The last position announced by a tag_written must be the length of the whole output, or
        // the events' positions would not fit the text they point into.
        if (written_ != out_.output.size())
            return "the recorded output does not match its positions";
        return {};
    }

private:
    reader in_;
    recording &out_;
    bool sites_; // a call has its site: the format's second version
    std::string fault_;
    bool events_ = false; // an event has been read: the header is over
    bool ended_ = false;  // main returned
    bool whole_ = false;  // the whole output is read
    // The length of standard output at the latest tag_written; the events that follow take it as
    // their own position.
    std::size_t written_ = 0;
    // Blocks and globals share this map so that stores and overlaps are checked against both with
    // one lookup. A release is checked against live_, which holds no globals, so a global cannot
    // be released.
    std::map<std::uint64_t, std::size_t> sizes_; // the live blocks and globals, and their sizes
    std::map<std::uint64_t, int> live_;          // the live blocks and their kinds
    std::vector<int> frames_;                    // the calls running, innermost last
    // Kept at the same length as frames_: the two grow and shrink together in call.
    std::vector<bool> jumped_;                   // per frame: a longjmp left it

    // Adds an event, within the most a recording holds.
    bool push(const recorded_event &e)
    {
        if (out_.events.size() == most_recorded_events)
            return fail("more than " + std::to_string(most_recorded_events) +
                        " events, more than any run makes");
        out_.events.push_back(e);
        return true;
    }

    // Refuses the recording for why; false.
    bool fail(const std::string &why)
    {
        // The first reason stands; a later one may only follow from it.
        if (fault_.empty())
            fault_ = why;
        return false;
    }

    bool record(record_tag tag)
    {
        // Once main has returned, nothing but the whole output may come.
        if (ended_ && tag != tag_output)
            return fail("a record follows the run's end");
        switch (tag) {
        case tag_program:
        case tag_function:
        case tag_global:
            return header(tag);
        case tag_output:
            return output();
        case tag_overflow:
            return fail("the recording overflowed its buffer: the run was too long to record");
        case tag_call:
        case tag_return:
        case tag_allocation:
        case tag_refusal:
        case tag_release:
        case tag_jump:
        case tag_bytes:
        case tag_written:
        case tag_end:
            events_ = true;
            return event(tag);
        }
        // Reached by a tag byte that matches no enumerator. The switch has no default, so such a
        // byte falls through to here.
        return fail("a record of an unknown kind");
    }

    bool header(record_tag tag)
    {
        if (events_)
            return fail("a program's description among its events");
        if (tag == tag_program) {
            out_.program = in_.name();
        } else if (tag == tag_function) {
            // The kind precedes the name in the record, so it has to be read first.
            const int kind = static_cast<int>(in_.number(width_kind));
            out_.functions.push_back({in_.name(), kind});
            if (kind > record_item)
                return fail("a function that allocates a block of an unknown kind");
        } else {
            std::string name = in_.name();
            const std::uint64_t address = in_.number(width_address);
            const auto size = static_cast<std::size_t>(in_.number(width_global_size));
            out_.roots.push_back({name, address, size});
            // A size above record_block_bytes is refused because a store carries at most that many
            // bytes, and a watched global has to be recorded whole. An address seen before would
            // replace the earlier global's entry in sizes_.
            if (size == 0 || size > record_block_bytes || sizes_.count(address) != 0)
                return fail("a watched global of no size, too large, or named twice");
            sizes_[address] = size;
        }
        return true;
    }

    bool output()
    {
        if (!ended_)
            return fail("the recording ends before the run's end");
        out_.output = in_.text(static_cast<std::size_t>(in_.number(width_output_length)));
        whole_ = true;
        return true;
    }

    bool event(record_tag tag)
    {
        recorded_event e;
        // The cast loses nothing, since tag_written refuses a position above UINT32_MAX.
        e.written = static_cast<std::uint32_t>(written_);
        switch (tag) {
        case tag_call:
        case tag_return:
            return call(tag, e);
        case tag_allocation:
        case tag_refusal:
            return allocation(tag, e);
        case tag_release:
            e.kind = recorded_event::release;
            e.address = in_.number(width_address);
            if (live_.erase(e.address) == 0)
                return fail("a release of a block that is not allocated");
            sizes_.erase(e.address);
            break;
        case tag_jump:
            e.kind = recorded_event::jump;
            // Marks the innermost call as left, which lets a later return skip over it. A longjmp
            // while no recorded call runs has nothing to mark.
            if (!jumped_.empty())
                jumped_.back() = true;
            break;
        case tag_bytes:
            return bytes(e);
        case tag_written: {
            const auto written = static_cast<std::size_t>(in_.number(width_written));
            if (written < written_)
                return fail("the recorded output shrinks");
            if (written > UINT32_MAX)
                return fail("the recorded output is longer than any run writes");
            written_ = written;
            // Returns without a push: the position is no event of its own but is carried by the
            // events after it.
            return true;
        }
        default: // tag_end
            e.kind = recorded_event::end;
            // Passing through int32_t brings a negative status back: 0xFFFFFFFF is read as
            // 4294967295 and becomes -1.
            out_.status = static_cast<int>(static_cast<std::int32_t>(in_.number(width_status)));
            ended_ = true;
            if (!frames_.empty())
                return fail("main returns while a recorded call is still running");
            break;
        }
        return push(e);
    }

    bool call(record_tag tag, recorded_event &e)
    {
        e.kind = tag == tag_call ? recorded_event::call : recorded_event::leave;
        e.function = static_cast<int>(in_.number(width_function));
        // Only a call carries a site, and only in the second version; reading one anywhere else
        // would put every later record out of step.
        if (tag == tag_call && sites_)
            e.site = in_.number(width_site);
        // The table of functions is complete by now, since header refuses a description once an
        // event has been read.
        if (e.function >= static_cast<int>(out_.functions.size()))
            return fail("a call of a function the recording does not name");
        if (tag == tag_call) {
            if (frames_.size() == most_frames)
                return fail("recorded calls nested deeper than any run makes them");
            frames_.push_back(e.function);
            jumped_.push_back(false);
        } else {
            // A return ends the innermost call, or, after a longjmp left the
            // innermost, the calls down to the one of its function.
            const bool innermost = !frames_.empty() && frames_.back() == e.function;
            const bool running =
                std::find(frames_.begin(), frames_.end(), e.function) != frames_.end();
            // With the calls 0, 1, 2 running, a return of 1 is refused, unless a longjmp has
            // marked 2, the innermost. jumped_.back() is reached only when running is true, so
            // jumped_ is not empty there.
            if (!innermost && !(running && jumped_.back()))
                return fail("a return of a function whose call is not the innermost");
            frames_.resize(frames_after_return(frames_.data(), frames_.size(), e.function));
            jumped_.resize(frames_.size());
        }
        return push(e);
    }

    // A refusal has a kind and a size but no address, and it changes neither live_ nor sizes_. All
    // the fields are read before any is checked, in the order of the record.
    bool allocation(record_tag tag, recorded_event &e)
    {
        e.kind = tag == tag_allocation ? recorded_event::allocation : recorded_event::refusal;
        const std::uint64_t kind = in_.number(width_kind);
        e.block_kind = static_cast<unsigned char>(kind);
        if (tag == tag_allocation)
            e.address = in_.number(width_address);
        e.size = static_cast<std::uint32_t>(in_.number(width_block_size));
        // Checks the number as read, not e.block_kind, which has been narrowed to one byte and
        // could hide a larger value. The events' users index arrays by this kind.
        if (kind < record_node || kind > record_item)
            return fail("an allocation of a block of an unknown kind");
        if (tag == tag_allocation) {
            if (e.address == 0 || e.size == 0 || overlaps(e.address, e.size))
                return fail("an allocation at no address, of no size, or over another block");
            if (live_.size() == most_live_blocks)
                return fail("more blocks allocated at once than any run holds");
            live_[e.address] = e.block_kind;
            sizes_[e.address] = e.size;
        }
        return push(e);
    }

    // Whether the bytes from address on, size of them, overlap a live
    // block or a global.
    bool overlaps(std::uint64_t address, std::size_t size) const
    {
        // A range that wraps past the top of the address space counts as overlapping, as the
        // comparisons below need address + size to be the larger.
        if (address + size < address)
            return true;
        // The first range starting at or after address overlaps if it starts before the new one's
        // end. Otherwise the range just before decides: with 24 bytes live at 0x100, ending at
        // 0x118, a block at 0x118 is accepted and one at 0x110 is not. Looking at one neighbour on
        // each side is enough while the ranges held are disjoint.
        const auto after = sizes_.lower_bound(address);
        if (after != sizes_.end() && after->first < address + size)
            return true;
        if (after == sizes_.begin())
            return false;
        const auto before = std::prev(after);
        return before->first + before->second > address;
    }

    bool bytes(recorded_event &e)
    {
        e.kind = recorded_event::store;
        e.address = in_.number(width_address);
        const std::string b = in_.text(static_cast<std::size_t>(in_.number(width_bytes_length)));
        const auto block = sizes_.find(e.address);
        // A cut record has no address or length to trust, so read() is left to report it.
        if (in_.failed)
            return false;
        if (block == sizes_.end())
            return fail("a store into a block that is not allocated");
        // A store brings the whole recorded part of its block, not just the bytes that changed.
        // The check also has to precede the copy, because it bounds b by record_block_bytes.
        if (b.size() != std::min(block->second, record_block_bytes))
            return fail("a store of more or fewer bytes than its block holds");
        std::copy(b.begin(), b.end(), e.bytes.data);
        e.bytes.count = static_cast<std::uint8_t>(b.size());
        return push(e);
    }
};

} // namespace

// Sets fields to the length of the record's fields after its tag, at being the index of the byte
// after the tag and no greater than bytes.size(). False for a record that is cut, for tag_overflow
// and for an unknown tag; fields then means nothing. It must agree with what recording_reader
// consumes for each tag, so a change to the format has to be made in both.
bool record_fields_length(const std::string &bytes, std::size_t at, record_tag tag, bool sites,
                          std::size_t &fields)
{
    const std::size_t left = bytes.size() - at;
    // Measures a record that ends in a text: from bytes of other fields, a little-endian length of
    // width bytes, then the text. With from 1, a width of 2 and the length bytes 05 00, n becomes
    // 1 + 2 + 5 = 8.
    const auto length = [&bytes, at, left](std::size_t from, int width, std::size_t &n) {
        if (left < from + static_cast<std::size_t>(width))
            return false;
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = value << 8 |
                    static_cast<unsigned char>(bytes[at + from + static_cast<std::size_t>(i)]);
        n = from + static_cast<std::size_t>(width) + static_cast<std::size_t>(value);
        return true;
    };
    bool known = true;
    switch (tag) {
    case tag_program:
        known = length(0, width_name_length, fields);
        break;
    case tag_output:
        known = length(0, width_output_length, fields);
        break;
    case tag_global:
        known = length(0, width_name_length, fields);
        // The address and the size come after the name, so they are added to what length found. If
        // length failed, known is false and the sum is not used.
        fields += width_address + width_global_size;
        break;
    case tag_function:
        known = length(width_kind, width_name_length, fields);
        break;
    case tag_bytes:
        known = length(width_address, width_bytes_length, fields);
        break;
    case tag_written:
        fields = width_written;
        break;
    case tag_call:
        fields = width_function + (sites ? width_site : 0);
        break;
    case tag_return:
        fields = width_function;
        break;
    case tag_allocation:
        fields = width_kind + width_address + width_block_size;
        break;
    case tag_refusal:
        fields = width_kind + width_block_size;
        break;
    case tag_release:
        fields = width_address;
        break;
    case tag_end:
        fields = width_status;
        break;
    case tag_jump:
        fields = 0;
        break;
    case tag_overflow:
    default:
        return false;
    }
    return known && fields <= left;
}

bool read_recording(const std::string &bytes, recording &out, std::string *error)
{
    // Clears what an earlier use left in out. After a failure out holds the records read up to the
    // fault and should not be used.
    out = recording{};
    // The magics are built with an explicit size, so no terminating zero is relied on. Bytes
    // shorter than a magic compare unequal to both, which guarantees the reader a start within the
    // string.
    const bool second =
        bytes.compare(0, record_magic_size, std::string(record_magic, record_magic_size)) == 0;
    const bool first =
        bytes.compare(0, record_magic_size, std::string(record_magic_v1, record_magic_size)) == 0;
    std::string why =
        second || first ? recording_reader(bytes, out, second).read() : "not a recording";
    if (why.empty())
        return true;
    if (error != nullptr)
        *error = why;
    return false;
}

// Finds which allocation was refused, as the kind and the place that record_begin takes as kind
// and at. Two nodes allocated and a third refused give record_node and 3. A run without a refusal
// returns true with refusal as first set; a second refusal returns false, since one kind and
// number cannot describe both.
bool refusal_of(const recording &r, recorded_refusal &refusal)
{
    refusal = recorded_refusal{};
    long allocated[record_item + 1] = {};
    for (const recorded_event &e : r.events) {
        if (e.kind != recorded_event::allocation && e.kind != recorded_event::refusal)
            continue;
        // Counts the refused attempt too, so the number is that of the attempt, from 1.
        const long nth = ++allocated[e.block_kind];
        if (e.kind == recorded_event::allocation)
            continue;
        if (refusal.kind != record_none)
            return false;
        refusal = {static_cast<record_kind>(e.block_kind), nth};
    }
    return true;
}

namespace {

// One step of a run as two runs must share it: an event but a store, by its
// kind, function, kind and size of block, the released block's allocation
// and the output written by then; a store, by the block or global it
// stores into and its bytes, each pointer of the layout by the allocation
// of the live block it points to.
struct run_step {
    recorded_event::kind_t kind = recorded_event::end;
    int function = -1;
    int block_kind = 0;
    std::size_t size = 0;
    long block = -1; // release, store: the block's allocation, from 0
    int root = -1;   // store: the global's index, the block -1
    long nth = 0;    // the block's place among those of its kind, from 1, for the words
    std::size_t written = 0;
    block_bytes bytes;          // store
    // One entry per pointer field, in the layout's order; differing_field counts through the
    // fields in the same way to find its entry.
    std::vector<long> pointers; // store: by allocation, -1 null, -2 no live block
    std::size_t index = 0;      // its event's index in its recording
};

// The first field of layout where two stores into one block differ, as
// "'s NAME" ("'s padding" outside every field); empty where they do not.
std::string differing_field(const run_step &a, const run_step &b,
                            const std::vector<block_field> &fields)
{
    // The index into pointers of the next pointer field, which is not the field's index in the
    // layout.
    std::size_t pointer = 0;
    std::vector<bool> in_field(record_block_bytes, false);
    for (const block_field &f : fields) {
        bool differ = false;
        if (f.pointer) {
            const std::size_t i = pointer++;
            // A pointer differs only if both its allocation and its raw bytes do. A link to
            // allocation 3 matches whether that block lies at 0x40 in one run and 0x60 in the
            // other, and identical bytes match whatever they point to. The ends are clamped to the
            // stored bytes; both stores must have the same count, which the callers check first.
            differ = i < a.pointers.size() && i < b.pointers.size() &&
                     a.pointers[i] != b.pointers[i] &&
                     !std::equal(a.bytes.begin() + std::min(f.at, a.bytes.size()),
                                 a.bytes.begin() + std::min(f.at + f.size, a.bytes.size()),
                                 b.bytes.begin() + std::min(f.at, b.bytes.size()));
        } else {
            for (std::size_t k = f.at; k < f.at + f.size && k < a.bytes.size(); ++k)
                differ = differ || a.bytes[k] != b.bytes[k];
        }
        for (std::size_t k = f.at; k < f.at + f.size && k < record_block_bytes; ++k)
            in_field[k] = true;
        if (differ)
            return std::string("'s ") + f.name;
    }
    // Padding is compared last, so a difference in a named field is reported first. Pointer fields
    // are marked in in_field too, otherwise their differing addresses would be taken for padding.
    for (std::size_t k = 0; k < a.bytes.size() && k < b.bytes.size(); ++k)
        if (!in_field[k] && a.bytes[k] != b.bytes[k])
            return "'s padding";
    return {};
}

bool same_step(const run_step &a, const run_step &b, const std::vector<block_field> &fields)
{
    if (a.kind != b.kind || a.written != b.written)
        return false;
    if (a.kind != recorded_event::store)
        return a.function == b.function && a.block_kind == b.block_kind && a.size == b.size &&
               a.block == b.block;
    // The sizes are compared before differing_field runs, because it reads both stores over the
    // length of the first.
    return a.block == b.block && a.root == b.root && a.bytes.size() == b.bytes.size() &&
           differing_field(a, b, fields).empty();
}

// The steps of a recording as same_run compares them, one at a time.
class run_steps {
public:
    // Keeps references to both arguments, so they must outlive the steps. The globals get their
    // index in r.roots, which means the same in both runs once same_functions has matched the
    // tables.
    run_steps(const recording &r, const block_layout &layout) : r_(r), layout_(layout)
    {
        for (std::size_t i = 0; i < r.roots.size(); ++i)
            roots_[r.roots[i].address] = static_cast<int>(i);
    }

    // The next step into s; false past the last.
    bool next(run_step &s)
    {
        if (at_ == r_.events.size())
            return false;
        const recorded_event &e = r_.events[at_];
        s = run_step{};
        s.kind = e.kind;
        s.function = e.function;
        s.block_kind = e.block_kind;
        s.size = e.size;
        s.written = e.written;
        s.index = at_++;
        if (e.kind == recorded_event::allocation) {
            // An address used again after a release starts a new entry with a new number, so a
            // block is known by its allocation and not by where it lies. allocation counts from 0
            // over all kinds, nth from 1 within one kind.
            block &b = blocks_[e.address];
            b.allocation = allocations_++;
            b.kind = e.block_kind;
            b.nth = ++of_kind_[e.block_kind <= record_item ? e.block_kind : 0];
            s.block = b.allocation;
            s.nth = b.nth;
        } else if (e.kind == recorded_event::release) {
            // A release event holds only an address, so the kind and numbers come from the
            // allocation. They are copied out before the erase makes found invalid.
            const auto found = blocks_.find(e.address);
            if (found != blocks_.end()) {
                s.block = found->second.allocation;
                s.nth = found->second.nth;
                s.block_kind = found->second.kind;
                blocks_.erase(found);
            }
        } else if (e.kind == recorded_event::store) {
            const auto root = roots_.find(e.address);
            const auto found = blocks_.find(e.address);
            if (root != roots_.end()) {
                s.root = root->second;
                s.block_kind = record_none;
            } else if (found != blocks_.end()) {
                s.block = found->second.allocation;
                s.nth = found->second.nth;
                s.block_kind = found->second.kind;
            }
            s.bytes = e.bytes;
            // s.root and s.block_kind must be set by now, since fields_of chooses the layout by
            // them. Pointers are resolved against the blocks live at this store: a link to a block
            // already released becomes -2, unless its address has been given out again.
            for (const block_field &f : fields_of(s))
                if (f.pointer)
                    s.pointers.push_back(allocation_at(pointer_of(e.bytes, f.at)));
        }
        return true;
    }

    const std::vector<block_field> &fields_of(const run_step &s) const
    {
        // The globals use the fields listed under record_none, as does a kind out of range.
        return layout_
            .fields[s.root >= 0 || s.block_kind > record_item ? record_none : s.block_kind];
    }

    // What a step is, in words, for the line that refuses a recording; the
    // field named when the other run's step stores into the same block.
    std::string words(const run_step &s, const run_step *other) const
    {
        const std::string function =
            s.function >= 0 && static_cast<std::size_t>(s.function) < r_.functions.size()
                ? r_.functions[static_cast<std::size_t>(s.function)].name
                : "";
        const std::string kind = record_kind_name(static_cast<record_kind>(s.block_kind));
        switch (s.kind) {
        case recorded_event::call:
            return "a call of " + function;
        case recorded_event::leave:
            return "a return of " + function;
        case recorded_event::allocation:
            return "the allocation of a " + kind;
        case recorded_event::refusal:
            return "a refused allocation of a " + kind;
        case recorded_event::release:
            return "the release of " + target(s);
        case recorded_event::jump:
            return "a longjmp";
        case recorded_event::store:
            // The field is named only where both steps store the same number of bytes into the
            // same block or global; otherwise there is no common layout to compare.
            return "a store into " + target(s) +
                   (other != nullptr && other->kind == s.kind && other->block == s.block &&
                            other->root == s.root && other->bytes.size() == s.bytes.size()
                        ? differing_field(s, *other, fields_of(s))
                        : "");
        case recorded_event::end:
            break;
        }
        return "main's return";
    }

private:
    struct block {
        long allocation = -1; // from 0
        int kind = record_none;
        long nth = 0;
    };

    const recording &r_;
    const block_layout &layout_;
    std::size_t at_ = 0;                    // the next event
    std::map<std::uint64_t, int> roots_;    // the watched globals, by address
    std::map<std::uint64_t, block> blocks_; // the live blocks
    long allocations_ = 0;
    long of_kind_[record_item + 1] = {};

    static std::string ordinal(long n)
    {
        // Index 0 serves every number that takes th. 21 gives 21st, while 11, 12 and 13 are kept
        // out by the last two digits: 112 % 100 is 12, so it gives 112th.
        static const char *const suffixes[] = {"th", "st", "nd", "rd"};
        const long tens = n % 100;
        const long ones = n % 10;
        const bool teen = tens >= 11 && tens <= 13;
        return std::to_string(n) + suffixes[!teen && ones >= 1 && ones <= 3 ? ones : 0];
    }

    std::string target(const run_step &s) const
    {
        if (s.root >= 0 && static_cast<std::size_t>(s.root) < r_.roots.size())
            return r_.roots[static_cast<std::size_t>(s.root)].name;
        return "the " + ordinal(s.nth) + " " +
               record_kind_name(static_cast<record_kind>(s.block_kind));
    }

    // The allocation of the live block at address: -1 for null, -2 for no
    // live block.
    long allocation_at(std::uint64_t address) const
    {
        if (address == 0)
            return -1;
        const auto found = blocks_.find(address);
        return found == blocks_.end() ? -2 : found->second.allocation;
    }
};

// The globals' addresses are left out of the comparison, since they may differ between two runs of
// the same program; the steps refer to functions and globals by index, so the order of the tables
// has to match.
bool same_functions(const recording &a, const recording &b)
{
    if (a.functions.size() != b.functions.size() || a.roots.size() != b.roots.size())
        return false;
    for (std::size_t i = 0; i < a.functions.size(); ++i)
        if (a.functions[i].name != b.functions[i].name ||
            a.functions[i].allocates != b.functions[i].allocates)
            return false;
    for (std::size_t i = 0; i < a.roots.size(); ++i)
        if (a.roots[i].name != b.roots[i].name || a.roots[i].size != b.roots[i].size)
            return false;
    return true;
}

} // namespace

// Walks both runs one step at a time and stops at the first difference, which goes into *why with
// events counted from 1; *why is left alone when the runs are the same. Calls' sites and blocks'
// addresses do not enter into the comparison.
bool same_run(const recording &read, const recording &made, const block_layout &layout,
              std::string *why)
{
    const auto differ = [why](const std::string &what) {
        if (why != nullptr)
            *why = what;
        return false;
    };
    if (read.program != made.program || !same_functions(read, made))
        return differ("its program, functions or globals are not those of " + made.program);
    // Each run keeps its own map of live blocks, which is what lets equal runs lie at different
    // addresses.
    run_steps a(read, layout);
    run_steps b(made, layout);
    const std::string code = "what " + made.program + "'s code makes of its keys";
    for (;;) {
        run_step x;
        run_step y;
        const bool more = a.next(x);
        const bool more_made = b.next(y);
        if (!more && !more_made)
            break;
        if (!more)
            return differ("its events end before " + code + " does");
        if (!more_made)
            return differ("its event " + std::to_string(x.index + 1) + " (" + a.words(x, nullptr) +
                          ") is past the end of " + code);
        if (!same_step(x, y, a.fields_of(x))) {
            // The code's step too, where it is another.
            const bool other = x.kind != y.kind || x.block != y.block || x.root != y.root;
            return differ("its event " + std::to_string(x.index + 1) + " (" + a.words(x, &y) +
                          ") is not " + code + (other ? " (" + b.words(y, &x) + ")" : ""));
        }
    }
    // The steps compare only how much output there was at each event, so the text itself is
    // compared here, with the status.
    if (read.output != made.output || read.status != made.status)
        return differ("its output or exit status is not " + code);
    return true;
}

// The result has one entry per successful allocation, in order, so entry n belongs to the n-th
// from 0. A block released before any store keeps a default entry, which holds its place for the
// later ones. If allocation 0 is released and its address is given out again as allocation 2, the
// next store there fills entry 2.
std::vector<block_bytes> first_stores(const recording &r)
{
    std::vector<block_bytes> first;
    std::map<std::uint64_t, std::size_t> unstored; // live blocks not yet stored into
    for (const recorded_event &e : r.events) {
        if (e.kind == recorded_event::allocation) {
            unstored[e.address] = first.size();
            first.emplace_back();
        } else if (e.kind == recorded_event::release) {
            unstored.erase(e.address);
        } else if (e.kind == recorded_event::store) {
            const auto found = unstored.find(e.address);
            if (found != unstored.end()) {
                first[found->second] = e.bytes;
                // Forgetting the block keeps later stores from replacing the first one; stores
                // into globals are never found here.
                unstored.erase(found);
            }
        }
    }
    return first;
}

// Returns 0 for a run that allocates nothing. 0 can serve as the mark for none found yet because
// the reader refuses an allocation at address 0.
std::uint64_t lowest_block(const recording &r)
{
    std::uint64_t lowest = 0;
    for (const recorded_event &e : r.events)
        if (e.kind == recorded_event::allocation && (lowest == 0 || e.address < lowest))
            lowest = e.address;
    return lowest;
}

// The index that events carry as function, or -1 when no function has that name; the first of
// equal names is taken.
int function_named(const recording &r, const char *name)
{
    for (std::size_t i = 0; i < r.functions.size(); ++i)
        if (r.functions[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Puts the blocks' addresses in order from the head of one list, link being the offset of the next
// pointer within a block. True only if the list passes through all the blocks once and ends at
// null; no blocks make an empty list, also true. After false, order may hold part of a walk.
bool chain_order(const block_map &blocks, std::size_t link, std::vector<std::uint64_t> &order)
{
    order.clear();
    std::map<std::uint64_t, int> linked_to;
    for (const auto &[address, bytes] : blocks)
        ++linked_to[pointer_of(bytes, link)];
    std::uint64_t head = 0;
    int heads = 0;
    // The head is the one block that no other links to. A closed ring has none and two separate
    // lists have two, so both are refused below.
    for (const auto &[address, bytes] : blocks)
        if (linked_to.count(address) == 0)
            head = address, ++heads;
    if (blocks.empty())
        return true;
    if (heads != 1)
        return false;
    // The bound on order stops a walk that runs into a loop. With A to B, B to C and C back to B,
    // the walk takes A, B, C, B and stops at 4 entries for 3 blocks, which the last line refuses.
    // A ring apart from the list is never reached, so the count comes out too small.
    for (std::uint64_t at = head; at != 0 && order.size() <= blocks.size();) {
        const auto found = blocks.find(at);
        if (found == blocks.end())
            return false;
        order.push_back(at);
        at = pointer_of(found->second, link);
    }
    return order.size() == blocks.size();
}

// The globals are present from the start, as zeros until their first store, cut to the bytes that
// a store can carry.
replay::replay(const recording &r)
{
    for (const recorded_root &root : r.roots)
        memory[root.address] =
            std::vector<unsigned char>(std::min(root.size, record_block_bytes), 0);
}

// Brings memory, kinds and frames from just before e to just after it. Events must be applied in
// order and none left out: a store presumes that its block's allocation has been applied, and a
// return that its call has.
void replay::apply(const recorded_event &e)
{
    switch (e.kind) {
    case recorded_event::call:
        frames.push_back(e.function);
        break;
    case recorded_event::leave:
        frames.resize(frames_after_return(frames.data(), frames.size(), e.function));
        break;
    case recorded_event::allocation:
        // What is recorded of a block, zero until its first store.
        kind_of[e.address] = e.block_kind;
        memory[e.address] =
            std::vector<unsigned char>(std::min<std::size_t>(e.size, record_block_bytes), 0);
        break;
    case recorded_event::release:
        kind_of.erase(e.address);
        memory.erase(e.address);
        break;
    case recorded_event::store:
        // Replaces the whole content, since a store event carries all the recorded bytes of its
        // block.
        memory[e.address].assign(e.bytes.begin(), e.bytes.end());
        break;
    case recorded_event::refusal:
    // A longjmp leaves frames as they are; the calls it left are dropped when the next return is
    // applied.
    case recorded_event::jump:
    case recorded_event::end:
        break;
    }
}

// Returns copies of the live blocks of one kind, so later events do not change the result. Globals
// are not among them, since kind_of holds allocated blocks only. The map can be given to
// chain_order to put a list's items in order.
block_map replay::blocks_of(int kind) const
{
    block_map blocks;
    for (const auto &[address, k] : kind_of)
        if (k == kind) {
            const auto found = memory.find(address);
            blocks[address] = found == memory.end() ? std::vector<unsigned char>{} : found->second;
        }
    return blocks;
}
