#include "record/recording.h"

namespace {

// The bytes of a recording, read front to back; a read past the end fails
// the reader once and for all.
struct reader {
    const std::string &bytes;
    std::size_t at = 0;
    bool failed = false;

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

    std::string text(std::size_t n)
    {
        if (failed || bytes.size() - at < n) {
            failed = true;
            return {};
        }
        at += n;
        return bytes.substr(at - n, n);
    }

    std::string name() { return text(static_cast<std::size_t>(number(2))); }
};

} // namespace

bool read_recording(const std::string &bytes, recording &out, std::string *error)
{
    const auto fail = [error](const std::string &why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    if (bytes.compare(0, 8, std::string("LSREC1\n\0", 8)) != 0)
        return fail("not a recording");
    reader in{bytes, 8};
    out = recording{};
    std::size_t written = 0;
    bool ended = false;
    bool whole = false;
    while (!in.failed && in.at < bytes.size() && !whole) {
        const char tag = bytes[in.at++];
        recorded_event e;
        e.written = written;
        switch (tag) {
        case 'P':
            out.program = in.name();
            continue;
        case 'N': {
            const int kind = static_cast<int>(in.number(1));
            out.functions.push_back({in.name(), kind});
            continue;
        }
        case 'G': {
            std::string name = in.name();
            const std::uint64_t address = in.number(8);
            out.roots.push_back({name, address, static_cast<std::size_t>(in.number(2))});
            continue;
        }
        case 'O':
            written = static_cast<std::size_t>(in.number(8));
            continue;
        case 'C':
        case 'R':
            e.kind = tag == 'C' ? recorded_event::call : recorded_event::leave;
            e.function = static_cast<int>(in.number(2));
            if (e.function >= static_cast<int>(out.functions.size()))
                return fail("a call of a function the recording does not name");
            break;
        case 'A':
            e.kind = recorded_event::allocation;
            e.block_kind = static_cast<int>(in.number(1));
            e.address = in.number(8);
            e.size = static_cast<std::size_t>(in.number(4));
            break;
        case 'X':
            e.kind = recorded_event::refusal;
            e.block_kind = static_cast<int>(in.number(1));
            e.size = static_cast<std::size_t>(in.number(4));
            break;
        case 'D':
            e.kind = recorded_event::release;
            e.address = in.number(8);
            break;
        case 'J':
            e.kind = recorded_event::jump;
            break;
        case 'M': {
            e.kind = recorded_event::store;
            e.address = in.number(8);
            const std::string b = in.text(static_cast<std::size_t>(in.number(2)));
            e.bytes.assign(b.begin(), b.end());
            break;
        }
        case 'E':
            e.kind = recorded_event::end;
            out.status = static_cast<int>(static_cast<std::int32_t>(in.number(4)));
            ended = true;
            break;
        case 'W':
            out.output = in.text(static_cast<std::size_t>(in.number(4)));
            whole = true;
            continue;
        case 'Z':
            return fail("the recording overflowed its buffer: the run was too long to record");
        default:
            return fail("a record of an unknown kind");
        }
        out.events.push_back(std::move(e));
    }
    if (in.failed || !ended || !whole)
        return fail("the recording ends before the run's end");
    if (written != out.output.size())
        return fail("the recorded output does not match its positions");
    return true;
}

std::uint64_t lowest_block(const recording &r)
{
    std::uint64_t lowest = 0;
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
    for (const auto &[address, bytes] : blocks)
        ++linked_to[pointer_of(bytes, link)];
    std::uint64_t head = 0;
    int heads = 0;
    for (const auto &[address, bytes] : blocks)
        if (linked_to.count(address) == 0)
            head = address, ++heads;
    if (blocks.empty())
        return true;
    if (heads != 1)
        return false;
    for (std::uint64_t at = head; at != 0 && order.size() <= blocks.size();) {
        const auto found = blocks.find(at);
        if (found == blocks.end())
            return false;
        order.push_back(at);
        at = pointer_of(found->second, link);
    }
    return order.size() == blocks.size();
}

replay::replay(const recording &r)
{
    for (const recorded_root &root : r.roots)
        memory[root.address] = std::vector<unsigned char>(root.size, 0);
}

void replay::apply(const recorded_event &e)
{
    switch (e.kind) {
    case recorded_event::call:
        frames.push_back(e.function);
        break;
    case recorded_event::leave:
        // A longjmp leaves the frames it jumped over; they end with the
        // first return of a function below them, as in the recorder.
        while (!frames.empty() && frames.back() != e.function)
            frames.pop_back();
        if (!frames.empty())
            frames.pop_back();
        break;
    case recorded_event::allocation:
        kind_of[e.address] = e.block_kind;
        memory[e.address] = std::vector<unsigned char>(e.size, 0);
        break;
    case recorded_event::release:
        kind_of.erase(e.address);
        memory.erase(e.address);
        break;
    case recorded_event::store:
        memory[e.address] = e.bytes;
        break;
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
