/*
 * Turns the bytes of a recorded run into a recording, refusing those that break the rules of the
 * format, and answers questions about the result. read_recording picks the format version by the
 * magic and hands the rest to a one-use reader, which takes one tagged record at a time and judges
 * it by the running calls, the live blocks and the output position so far. The comparison, the
 * refusal count and the replay do not repeat those checks and count on block kinds in range and
 * releases of live blocks. A replay needs the events in order from the first, since each changes
 * the state the one before it left.
 */
#include "record/recording.h"

#include "record/format.h"

#include <algorithm>
#include <iterator>

namespace {

// The bytes of a recording, read front to back; a read past the end fails
// the reader once and for all.
struct reader {
    // Held by reference, so the caller's bytes must outlive the reader.
    const std::string &bytes;
    std::size_t at = 0;
    bool failed = false;

    std::uint64_t number(int n)
    {
        // Compares with what is left instead of adding n to at, so a huge length cannot wrap
        // round. The subtraction holds because at never passes the end.
        if (failed || bytes.size() - at < static_cast<std::size_t>(n)) {
            failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        // The lowest byte comes first in the stream, so the loop runs from the last byte down: 34
        // 12 (hex) gives 0x12, then 0x1234.
        for (int i = n - 1; i >= 0; --i)
            value =
                value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        at += static_cast<std::size_t>(n);
        return value;
    }

    std::string text(std::size_t n)
    {
        // A length that was itself cut short arrives here as 0 and still fails, because failed is
        // tested first.
        if (failed || bytes.size() - at < n) {
            failed = true;
            return {};
        }
        at += n;
        return bytes.substr(at - n, n);
    }

    // The length is read as the argument, hence before the text it measures.
    std::string name() { return text(static_cast<std::size_t>(number(width_name_length))); }
};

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
    // Reading starts just past the magic, so the bytes must be known to hold a whole one;
    // read_recording sees to that.
    recording_reader(const std::string &bytes, recording &out, bool sites)
        : in_{bytes, record_magic_size}, out_(out), sites_(sites)
    {
    }

    // Empty when the bytes are a whole recording; otherwise why not.
    std::string read()
    {
        // The result of record is not needed here: a broken rule shows in fault_, a short read in
        // in_.failed.
        while (fault_.empty() && !whole_) {
            if (in_.at >= in_.bytes.size())
                return "the recording ends before the run's end";
            // Asked before fault_, because a cut record yields zeros that may also break a rule,
            // such as a release at address 0; the cut is the true cause.
            const auto tag = static_cast<record_tag>(in_.bytes[in_.at++]);
            record(tag);
            if (in_.failed)
                return "the recording ends before the run's end";
        }
        if (!fault_.empty())
            return fault_;
        if (in_.at != in_.bytes.size())
            return "bytes follow the recording's end";
        // No position can follow the end event, so written_ is now the final one and must equal
        // the length of the whole output.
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
    // The position from the latest tag_written record, copied into each event read after it.
    std::size_t written_ = 0;
    // Serves stores and the overlap test, which treat globals and blocks alike; live_ leaves
    // globals out, so a global cannot be released.
    std::map<std::uint64_t, std::size_t> sizes_; // the live blocks and globals, and their sizes
    std::map<std::uint64_t, int> live_;          // the live blocks and their kinds
    std::vector<int> frames_;                    // the calls running, innermost last
    std::vector<bool> jumped_;                   // per frame: a longjmp left it

    // Refuses the recording for why; false.
    bool fail(const char *why)
    {
        // The first reason is kept; a later one may only follow from it.
        if (fault_.empty())
            fault_ = why;
        return false;
    }

    bool record(record_tag tag)
    {
        // After main's return only the whole output may come, and reading it stops the loop in
        // read.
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
            // Closes the header even for a tag_written record, so the tables of functions and
            // globals are complete before a call or store refers to them.
            events_ = true;
            return event(tag);
        }
        return fail("a record of an unknown kind");
    }

    bool header(record_tag tag)
    {
        if (events_)
            return fail("a program's description among its events");
        if (tag == tag_program) {
            out_.program = in_.name();
        } else if (tag == tag_function) {
            // The kind stands before the name in the stream, so it is read in a statement of its
            // own first.
            const int kind = static_cast<int>(in_.number(width_kind));
            out_.functions.push_back({in_.name(), kind});
            if (kind > record_item)
                return fail("a function that allocates a block of an unknown kind");
        } else {
            std::string name = in_.name();
            const std::uint64_t address = in_.number(width_address);
            const auto size = static_cast<std::size_t>(in_.number(width_global_size));
            out_.roots.push_back({name, address, size});
            // The size limit means a global is always recorded whole, while a block above
            // record_block_bytes has only its first bytes stored.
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
        e.written = written_;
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
            // erase returns 0 for a second release of the same address as well as for one never
            // allocated.
            if (live_.erase(e.address) == 0)
                return fail("a release of a block that is not allocated");
            sizes_.erase(e.address);
            break;
        case tag_jump:
            // Only marks the innermost call. Which calls the jump left becomes known at the next
            // return that is not the innermost's.
            e.kind = recorded_event::jump;
            if (!jumped_.empty())
                jumped_.back() = true;
            break;
        case tag_bytes:
            return bytes(e);
        // A position is no event of its own: it returns before the push and only changes what
        // later events carry.
        case tag_written: {
            const auto written = static_cast<std::size_t>(in_.number(width_written));
            if (written < written_)
                return fail("the recorded output shrinks");
            written_ = written;
            return true;
        }
        default: // tag_end
            e.kind = recorded_event::end;
            // Passes through a signed 32-bit type so that a negative status keeps its sign:
            // 0xFFFFFFFF becomes -1.
            out_.status = static_cast<int>(static_cast<std::int32_t>(in_.number(width_status)));
            ended_ = true;
            if (!frames_.empty())
                return fail("main returns while a recorded call is still running");
            break;
        }
        out_.events.push_back(std::move(e));
        return true;
    }

    bool call(record_tag tag, recorded_event &e)
    {
        e.kind = tag == tag_call ? recorded_event::call : recorded_event::leave;
        e.function = static_cast<int>(in_.number(width_function));
        // Read only where the format has it: returns carry no site, nor do calls in the first
        // version, and taking one there would misplace all that follows.
        if (tag == tag_call && sites_)
            e.site = in_.number(width_site);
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
            // With calls 0, 1, 2 running and 2 marked by a jump, function 1 may call 3, which
            // returns as the innermost; then a return of 1 is accepted because 2 is again last and
            // marked. Without the mark it would be refused.
            const bool running =
                std::find(frames_.begin(), frames_.end(), e.function) != frames_.end();
            if (!innermost && !(running && jumped_.back()))
                return fail("a return of a function whose call is not the innermost");
            // The same helper unwinds the frames in replay::apply, so the replay drops the same
            // calls as were checked here. The marks are then cut to match, one per frame.
            frames_.resize(frames_after_return(frames_.data(), frames_.size(), e.function));
            jumped_.resize(frames_.size());
        }
        out_.events.push_back(std::move(e));
        return true;
    }

    bool allocation(record_tag tag, recorded_event &e)
    {
        e.kind = tag == tag_allocation ? recorded_event::allocation : recorded_event::refusal;
        e.block_kind = static_cast<int>(in_.number(width_kind));
        // A refusal made no block, so its record has no address, and it enters neither live_ nor
        // sizes_.
        if (tag == tag_allocation)
            e.address = in_.number(width_address);
        e.size = static_cast<std::size_t>(in_.number(width_block_size));
        // Keeps the kind from 1 to record_item, which refusal_of relies on when it indexes its
        // counters.
        if (e.block_kind < record_node || e.block_kind > record_item)
            return fail("an allocation of a block of an unknown kind");
        if (tag == tag_allocation) {
            if (e.address == 0 || e.size == 0 || overlaps(e.address, e.size))
                return fail("an allocation at no address, of no size, or over another block");
            live_[e.address] = e.block_kind;
            sizes_[e.address] = e.size;
        }
        out_.events.push_back(std::move(e));
        return true;
    }

    // Whether the bytes from address on, size of them, overlap a live
    // block or a global.
    bool overlaps(std::uint64_t address, std::size_t size) const
    {
        // The end wraps past the top of the address space, so the comparisons below would mean
        // nothing.
        if (address + size < address)
            return true;
        // The nearest entry at or above address overlaps if it starts before the new end. The one
        // below overlaps if it reaches past address: 16 bytes at 100 end at 116, so a block at 108
        // is refused and one at 116 is accepted.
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
        // No reason is set here, as read reports the cut itself.
        if (in_.failed)
            return false;
        if (block == sizes_.end())
            return fail("a store into a block that is not allocated");
        // A store carries the whole recorded part of its block, not just the changed bytes, so
        // replay::apply can replace the old bytes outright.
        if (b.size() != std::min(block->second, record_block_bytes))
            return fail("a store of more or fewer bytes than its block holds");
        e.bytes.assign(b.begin(), b.end());
        out_.events.push_back(std::move(e));
        return true;
    }
};

} // namespace

bool read_recording(const std::string &bytes, recording &out, std::string *error)
{
    // Drops what an earlier read left in out. After a failure out holds the records read before
    // the fault, so it is of use only when true is returned.
    out = recording{};
    // compare takes lengths into account too, so bytes shorter than the magic match neither
    // version and the reader is not started.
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

bool refusal_of(const recording &r, recorded_refusal &refusal)
{
    refusal = recorded_refusal{};
    long allocated[record_item + 1] = {};
    for (const recorded_event &e : r.events) {
        if (e.kind != recorded_event::allocation && e.kind != recorded_event::refusal)
            continue;
        // The refused attempt counts as well: a node, a cell, then a refused node gives kind node
        // and at 2.
        const long nth = ++allocated[e.block_kind];
        if (e.kind == recorded_event::allocation)
            continue;
        // On a second refusal the first one stays in refusal, though the result is false.
        if (refusal.kind != record_none)
            return false;
        refusal = {static_cast<record_kind>(e.block_kind), nth};
    }
    return true;
}

namespace {

// What two runs' events must share: all but a store, a release by the
// block's place in allocation order.
struct event_shape {
    recorded_event::kind_t kind;
    int function;
    int block_kind;
    std::size_t size;
    // It is -1 for every other event.
    long block; // a release: the released block's allocation, from 0
    std::size_t written;

    // The call site and the block's address are not among the fields, so runs that differ only
    // there compare equal.
    bool operator==(const event_shape &o) const
    {
        return kind == o.kind && function == o.function && block_kind == o.block_kind &&
               size == o.size && block == o.block && written == o.written;
    }
};

std::vector<event_shape> shapes_of(const recording &r)
{
    std::vector<event_shape> shapes;
    std::map<std::uint64_t, long> allocation_of;
    long allocations = 0;
    for (const recorded_event &e : r.events) {
        if (e.kind == recorded_event::store)
            continue;
        long block = -1;
        // A reused address gets the newer number: with blocks 0 and 1 allocated, block 0 released
        // and its address handed out again, the next release there is of block 2.
        if (e.kind == recorded_event::allocation)
            allocation_of[e.address] = allocations++;
        if (e.kind == recorded_event::release)
            block = allocation_of[e.address];
        shapes.push_back({e.kind, e.function, e.block_kind, e.size, block, e.written});
    }
    return shapes;
}

bool same_functions(const recording &a, const recording &b)
{
    // Equal lengths first, since the loops index both lists by one counter. Order matters too,
    // because events name functions by index.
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

bool same_run(const recording &read, const recording &made, std::string *why)
{
    const auto differ = [why](const std::string &what) {
        if (why != nullptr)
            *why = what;
        return false;
    };
    // Comes before the events, whose function numbers mean the same only when both tables agree.
    if (read.program != made.program || !same_functions(read, made))
        return differ("its program, functions or globals are not those of " + made.program);
    const std::vector<event_shape> a = shapes_of(read);
    const std::vector<event_shape> b = shapes_of(made);
    const auto [at, other] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // mismatch stops at the end of the shorter list, so both ends must be reached. If 5 events
    // match the first 5 of 7, the difference is reported at event 6.
    if (at != a.end() || other != b.end())
        return differ("its event " + std::to_string(at - a.begin() + 1) +
                      " (stores aside) is "
                      "not what " +
                      made.program + "'s code makes of its keys");
    if (read.output != made.output || read.status != made.status)
        return differ("its output or exit status is not what " + made.program +
                      "'s code makes of its keys");
    return true;
}

std::uint64_t lowest_block(const recording &r)
{
    std::uint64_t lowest = 0;
    // Released blocks count too, so the origin stays the same through a whole replay. Zero can
    // stand for none yet because no block is read at address 0.
    for (const recorded_event &e : r.events)
        if (e.kind == recorded_event::allocation && (lowest == 0 || e.address < lowest))
            lowest = e.address;
    return lowest;
}

int function_named(const recording &r, const char *name)
{
    for (std::size_t i = 0; i < r.functions.size(); ++i)
        if (r.functions[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool chain_order(const block_map &blocks, std::size_t link, std::vector<std::uint64_t> &order)
{
    order.clear();
    std::map<std::uint64_t, int> linked_to;
    // Notes every address some block links to, the null of the last block included; only presence
    // matters below, not the count.
    for (const auto &[address, bytes] : blocks)
        ++linked_to[pointer_of(bytes, link)];
    std::uint64_t head = 0;
    int heads = 0;
    for (const auto &[address, bytes] : blocks)
        if (linked_to.count(address) == 0)
            head = address, ++heads;
    // No blocks make a valid empty chain; it must be settled before the test of heads, which would
    // find none.
    if (blocks.empty())
        return true;
    if (heads != 1)
        return false;
    // The size bound ends a walk caught in a cycle: with 3 blocks linked H to B to C to B it stops
    // at 4 addresses, which the last line refuses. A link to an address outside the blocks fails
    // at once.
    for (std::uint64_t at = head; at != 0 && order.size() <= blocks.size();) {
        const auto found = blocks.find(at);
        if (found == blocks.end())
            return false;
        order.push_back(at);
        at = pointer_of(found->second, link);
    }
    // Fewer addresses than blocks means some lie off the chain, such as two that link only to each
    // other and so are no heads.
    return order.size() == blocks.size();
}

replay::replay(const recording &r)
{
    // Globals are there before the first event, zero until their first store. They get no entry in
    // kind_of, so blocks_of leaves them out.
    for (const recorded_root &root : r.roots)
        memory[root.address] =
            std::vector<unsigned char>(std::min(root.size, record_block_bytes), 0);
}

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
        memory[e.address] = std::vector<unsigned char>(std::min(e.size, record_block_bytes), 0);
        break;
    case recorded_event::release:
        // Both maps lose the block together, so a later allocation at the address starts afresh.
        kind_of.erase(e.address);
        memory.erase(e.address);
        break;
    case recorded_event::store:
        memory[e.address] = e.bytes;
        break;
    // None of these changes memory or frames. Calls left by a jump stay in frames until a later
    // return drops them.
    case recorded_event::refusal:
    case recorded_event::jump:
    case recorded_event::end:
        break;
    }
}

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
