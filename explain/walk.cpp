#include "explain/walk.h"

#include "record/format.h"
#include "record/recorder.h"
#include "record/tree_lines.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

extern tree_node *bvs; // the root of the runs recorded here (record/tree_root.cpp)
extern const record_program recorded_program;

namespace {

const char separator[] = "------------------------------------------------\n";

// treeprint's main over keys, but its line on standard error. bvs dangles
// after it, as in the program; the caller empties it once the recording
// has ended, so that the store is no step of the run.
int treeprint_steps(const std::vector<std::int32_t> &keys)
{
    print_tree_rek(bvs);
    std::fputs("\n", stdout);
    for (std::int32_t key : keys) {
        if (!zarad(&bvs, key)) {
            // The program writes "Chyba." to standard error here; the tool
            // does not, so that it is not taken for the tool's own error.
            tree_free(bvs);
            return 1;
        }
    }
    std::fputs(separator, stdout);
    print_tree_rek(bvs);
    std::fputs(separator, stdout);
    print_tree(bvs);
    std::fputs(separator, stdout);
    tree_free(bvs);
    return 0;
}

// The line of bytes that starts at at, without its line end ("\n", or
// "\r\n" from a text-mode stream); at moves past its end. False when no
// whole line starts there.
bool next_line(const std::string &bytes, std::size_t &at, std::string &line)
{
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos)
        return false;
    line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    at = end + 1;
    return true;
}

} // namespace

namespace {

// treeprint's main inserts eleven keys, for i from 0 to 10.
constexpr int treeprint_key_count = 11;

} // namespace

std::vector<std::int32_t> treeprint_keys()
{
    std::srand(1);
    std::vector<std::int32_t> keys;
    keys.reserve(treeprint_key_count);
    for (int i = 0; i < treeprint_key_count; i++)
        keys.push_back(std::rand() % tree_code::treeprint_key_modulus);
    return keys;
}

namespace {

// The unseeded rand of a C library, from its documented generator: the
// state srand(1) leaves, and the next number drawn.
struct c_library_rand {
    const char *name;
    std::vector<std::int32_t> (*draw)(int count);
};

// glibc: the additive feedback generator of random(3)'s default state of
// 31 words, seeded by 16807 * word % 2147483647 and run 310 times first.
std::vector<std::int32_t> glibc_rand(int count)
{
    constexpr int state = 34;    // the words seeded, three of them again
    constexpr int skipped = 310; // the numbers drawn before the first
    std::vector<std::uint32_t> r(static_cast<std::size_t>(state + skipped + count));
    r[0] = 1;
    for (std::size_t i = 1; i < 31; ++i)
        r[i] =
            static_cast<std::uint32_t>((16807 * static_cast<std::int64_t>(r[i - 1])) % 2147483647);
    for (std::size_t i = 31; i < state; ++i)
        r[i] = r[i - 31];
    for (std::size_t i = state; i < r.size(); ++i)
        r[i] = r[i - 31] + r[i - 3];
    std::vector<std::int32_t> drawn;
    drawn.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = state + skipped; i < r.size(); ++i)
        drawn.push_back(static_cast<std::int32_t>(r[i] >> 1));
    return drawn;
}

// msvcrt: seed = seed * 214013 + 2531011, the number its bits 16 to 30.
std::vector<std::int32_t> msvcrt_rand(int count)
{
    std::uint32_t seed = 1;
    std::vector<std::int32_t> drawn;
    drawn.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        seed = seed * 214013U + 2531011U;
        drawn.push_back(static_cast<std::int32_t>((seed >> 16) & 0x7FFF));
    }
    return drawn;
}

// musl: seed = 6364136223846793005 * seed + 1 from srand(s)'s s - 1, the
// number its top 31 bits.
std::vector<std::int32_t> musl_rand(int count)
{
    std::uint64_t seed = 0;
    std::vector<std::int32_t> drawn;
    drawn.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        seed = 6364136223846793005ULL * seed + 1;
        drawn.push_back(static_cast<std::int32_t>(seed >> 33));
    }
    return drawn;
}

const c_library_rand c_libraries[] = {
    {"glibc", glibc_rand}, {"msvcrt", msvcrt_rand}, {"musl", musl_rand}};

std::vector<std::int32_t> keys_of(const c_library_rand &library)
{
    std::vector<std::int32_t> keys = library.draw(treeprint_key_count);
    for (std::int32_t &key : keys)
        key %= tree_code::treeprint_key_modulus;
    return keys;
}

std::string keys_text(const std::vector<std::int32_t> &keys)
{
    std::string text;
    for (std::int32_t key : keys)
        text += (text.empty() ? "" : " ") + std::to_string(key);
    return text;
}

// The fields of treeprint's blocks: a node's key and sons, a stack cell's
// node and link, bvs.
block_layout tree_layout()
{
    block_layout layout;
    layout.fields[record_none] = {{"value", 0, sizeof(void *), true}};
    layout.fields[record_node] = {{"key", offsetof(tree_node, key), sizeof(std::int32_t), false},
                                  {"lchild", offsetof(tree_node, lchild), sizeof(void *), true},
                                  {"rchild", offsetof(tree_node, rchild), sizeof(void *), true}};
    layout.fields[record_cell] = {{"node", offsetof(stack_item, node), sizeof(void *), true},
                                  {"link", offsetof(stack_item, link), sizeof(void *), true}};
    return layout;
}

} // namespace

const char *c_library_drawing(const std::vector<std::int32_t> &keys)
{
    for (const c_library_rand &library : c_libraries)
        if (keys_of(library) == keys)
            return library.name;
    return nullptr;
}

std::string record_tree_bytes(const std::vector<std::int32_t> &keys, recorded_refusal refusal,
                              std::string *error)
{
    if (!record_begin(recorded_program, refusal.kind, refusal.at, heap_fresh)) {
        if (error != nullptr)
            *error = "cannot record: standard output cannot be redirected";
        return {};
    }
    const int status = treeprint_steps(keys);
    std::string bytes = record_end(status, nullptr);
    bvs = nullptr;
    return bytes;
}

bool record_tree_run(const std::vector<std::int32_t> &keys, long refuse_push, recording &out,
                     std::string *error)
{
    return record_tree_run(keys, {record_cell, refuse_push}, out, error);
}

bool record_tree_run(const std::vector<std::int32_t> &keys, recorded_refusal refusal,
                     recording &out, std::string *error)
{
    const std::string bytes = record_tree_bytes(keys, refusal, error);
    return !bytes.empty() && read_recording(bytes, out, error);
}

namespace {

// The keys of a treeprint recording: each node's as create_node returns it;
// a refused node's insertion fails before its key is stored anywhere, and
// ends the insertions (*ended), its key 0. Empty when it makes more
// insertions than most, with *fault saying so.
std::vector<std::int32_t> keys_inserted(const recording &r, std::size_t most, bool &ended,
                                        std::string &fault)
{
    const int create_fn = function_named(r, "create_node");
    std::vector<std::int32_t> keys;
    std::uint64_t fresh = 0;
    block_bytes node;
    ended = false;
    for (const recorded_event &e : r.events) {
        const bool allocates =
            e.block_kind == record_node &&
            (e.kind == recorded_event::allocation || e.kind == recorded_event::refusal);
        if (allocates && (ended || keys.size() == most)) {
            fault = "more insertions than the " + std::to_string(most) + " treeprint makes";
            return {};
        }
        if (allocates && e.kind == recorded_event::allocation) {
            fresh = e.address;
            node = block_bytes{};
        } else if (allocates) {
            keys.push_back(0);
            ended = true;
        } else if (e.kind == recorded_event::store && e.address == fresh) {
            node = e.bytes;
        }
        if (e.kind == recorded_event::leave && e.function == create_fn && fresh != 0) {
            keys.push_back(field_of<std::int32_t>(node, offsetof(tree_node, key)));
            fresh = 0;
        }
    }
    return keys;
}

// Why keys, a recording's (the last one refused when ended), are not the
// keys that treeprint draws here, or empty when they are.
std::string keys_fault(const std::vector<std::int32_t> &keys, bool ended,
                       const std::vector<std::int32_t> &drawn)
{
    // Those keys before the refused node's, which is never stored.
    const std::size_t stored = ended ? keys.size() - 1 : keys.size();
    if (std::equal(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(stored),
                   drawn.begin()) &&
        (ended || keys.size() == drawn.size()))
        return {};
    const char *here = c_library_drawing(drawn);
    const std::string mine = std::string(here != nullptr ? here : "this C library") +
                             "'s rand draws " + keys_text(drawn);
    const char *other = c_library_drawing(keys);
    if (other != nullptr)
        return "its keys are those " + std::string(other) +
               "'s rand draws: it was recorded with another C library than this tool's, "
               "where " +
               mine;
    const std::size_t most_shown = 12;
    const std::vector<std::int32_t> shown(
        keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min(stored, most_shown)));
    const std::string what = stored == 0 ? "it inserts none of the keys"
                                         : "its keys " + keys_text(shown) +
                                               (stored > most_shown ? " …" : "") + " are not those";
    return what + " treeprint draws here: " + mine;
}

} // namespace

bool is_treeprint_run(const recording &r, std::string *why)
{
    const auto fault = [why](const std::string &what) {
        if (why != nullptr)
            *why = what;
        return false;
    };
    recorded_refusal refusal;
    if (!refusal_of(r, refusal))
        return fault("more than one allocation refused");
    // Each key the next that treeprint draws here.
    const std::vector<std::int32_t> drawn = treeprint_keys();
    bool ended = false;
    std::string wrong;
    const std::vector<std::int32_t> keys = keys_inserted(r, drawn.size(), ended, wrong);
    if (!wrong.empty())
        return fault(wrong);
    wrong = keys_fault(keys, ended, drawn);
    if (!wrong.empty())
        return fault(wrong);
    // The replay's blocks hold what the recording's held where the code
    // does not store (a node's padding).
    const std::vector<block_bytes> first = first_stores(r);
    record_prefill(&first);
    recording made;
    std::string error;
    if (!record_tree_run(keys, refusal, made, &error))
        return fault(error);
    return same_run(r, made, tree_layout(), why);
}

namespace {

// Each node's parent, in-order rank and depth, from the sons' links: a node
// is reached once, so a recording whose links cross (no tree) ends the
// listing rather than looping, the nodes it never reaches left at -1.
void family(traced_walk &walk)
{
    std::vector<traced_node> &nodes = walk.nodes;
    const auto valid = [&nodes](int node) {
        return node >= 0 && static_cast<std::size_t>(node) < nodes.size();
    };
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (const int son : {nodes[i].left, nodes[i].right})
            if (valid(son) && nodes[static_cast<std::size_t>(son)].parent < 0)
                nodes[static_cast<std::size_t>(son)].parent = static_cast<int>(i);
    std::vector<bool> reached(nodes.size(), false);
    std::vector<int> path; // the nodes whose left subtree is being listed
    int rank = 0;
    for (int at = walk.root; valid(at) || !path.empty();) {
        if (valid(at) && !reached[static_cast<std::size_t>(at)]) {
            traced_node &n = nodes[static_cast<std::size_t>(at)];
            reached[static_cast<std::size_t>(at)] = true;
            // Its parent is reached before it, on the way down.
            n.depth = valid(n.parent) ? nodes[static_cast<std::size_t>(n.parent)].depth + 1 : 0;
            path.push_back(at);
            at = n.left;
            continue;
        }
        if (path.empty())
            break;
        traced_node &n = nodes[static_cast<std::size_t>(path.back())];
        path.pop_back();
        n.rank = rank++;
        at = n.right;
    }
}

// print_tree's walk read off a recording, event by event: the nodes as the
// walk finds them, then a step for each push, pop, release, refusal and
// line written.
class walk_reader {
public:
    explicit walk_reader(const recording &r)
        : r_(r), state_(r), base_(lowest_block(r)), print_tree_fn_(function_named(r, "print_tree")),
          list_pop_fn_(function_named(r, "list_pop")), list_free_fn_(function_named(r, "list_free"))
    {
    }

    traced_walk read()
    {
        if (r_.program != "treeprint" || r_.roots.empty() || print_tree_fn_ < 0 ||
            list_pop_fn_ < 0 || list_free_fn_ < 0)
            return failed("not a recording of treeprint");
        std::size_t k = 0;
        if (!read_nodes(k))
            return walk_;
        const std::size_t walk_start = r_.events[k].written;
        written_ = walk_start;
        listed_.assign(walk_.nodes.size(), false);
        current_ = walk_.root;
        std::size_t end_written = r_.output.size();
        for (++k; k < r_.events.size(); ++k) {
            const recorded_event &e = r_.events[k];
            at_ = k;
            take_lines(e.written);
            if (e.kind == recorded_event::leave && e.function == print_tree_fn_ &&
                frames_after_return(state_.frames.data(), state_.frames.size(), e.function) == 0) {
                state_.apply(e);
                end_written = e.written;
                break;
            }
            if (!event(k))
                return walk_;
        }
        take_lines(end_written);
        walk_.output = r_.output.substr(walk_start, written_ - walk_start);
        return walk_;
    }

private:
    const recording &r_;
    replay state_;
    std::uint64_t base_;
    int print_tree_fn_, list_pop_fn_, list_free_fn_;
    traced_walk walk_;
    std::map<std::uint64_t, int> node_of_;
    std::size_t written_ = 0; // bytes of the output taken into steps so far
    std::vector<bool> listed_;
    bool failed_ = false; // the refused push has happened
    bool popped_ = false; // the open list_pop has released a cell
    int current_ = -1;
    std::vector<traced_cell> stack_;
    std::size_t at_ = 0;       // the event being read
    std::vector<int> running_; // the calls running before it
    std::size_t left_ = 0;     // the calls the longjmp left

    traced_walk failed(const char *why)
    {
        walk_.fault = why;
        return walk_;
    }
    long offset(std::uint64_t address) const { return static_cast<long>(address - base_); }
    int index(std::uint64_t address) const
    {
        const auto found = node_of_.find(address);
        return found == node_of_.end() ? -1 : found->second;
    }

    // The nodes: every block create_node allocated, with its bytes as they
    // stand when the walk starts (events[k], print_tree's call); the root is
    // bvs then.
    bool read_nodes(std::size_t &k)
    {
        std::vector<std::uint64_t> addresses;
        for (; k < r_.events.size(); ++k) {
            const recorded_event &e = r_.events[k];
            if (e.kind == recorded_event::call && e.function == print_tree_fn_)
                break;
            if (e.kind == recorded_event::allocation && e.block_kind == record_node) {
                node_of_[e.address] = static_cast<int>(addresses.size());
                addresses.push_back(e.address);
            }
            state_.apply(e);
        }
        if (k == r_.events.size()) {
            failed(r_.status != 0 ? "the run ended before its walk: an insertion failed"
                                  : "the recording holds no walk");
            return false;
        }
        for (std::uint64_t address : addresses) {
            const std::vector<unsigned char> &b = state_.memory[address];
            walk_.nodes.push_back({field_of<std::int32_t>(b, offsetof(tree_node, key)),
                                   offset(address),
                                   index(pointer_of(b, offsetof(tree_node, lchild))),
                                   index(pointer_of(b, offsetof(tree_node, rchild))), -1, -1, -1});
        }
        walk_.root = index(pointer_of(state_.memory[r_.roots[0].address], 0));
        family(walk_);
        state_.apply(r_.events[k]);
        return true;
    }

    // The stack as its cells now stand, top first; false when they form no
    // single chain.
    bool stack_now()
    {
        std::vector<std::uint64_t> order;
        if (!chain_order(state_.blocks_of(record_cell), offsetof(stack_item, link), order))
            return false;
        std::vector<traced_cell> cells;
        cells.reserve(order.size());
        for (std::uint64_t address : order)
            cells.push_back({offset(address), index(pointer_of(state_.memory[address],
                                                               offsetof(stack_item, node)))});
        stack_ = cells;
        return true;
    }

    // Adds s, made at the event being read, with the calls running as it
    // is applied; after it where it leaves a call.
    void add(walk_step s)
    {
        s.written = written_;
        s.event = static_cast<long>(at_);
        s.calls =
            s.kind == walk_step::empty_pop || s.kind == walk_step::jump ? running_ : state_.frames;
        // The longjmp lands at print_tree's setjmp: the calls it left stay in
        // the recording until print_tree returns.
        if (s.kind != walk_step::jump && left_ > 0 && s.calls.size() > left_)
            s.calls.erase(s.calls.begin() + 1, s.calls.begin() + static_cast<long>(left_) + 1);
        walk_.steps.push_back(std::move(s));
    }

    // A step for each whole line written up to upto: a line of the listing,
    // or after the refused push the message.
    void take_lines(std::size_t upto)
    {
        std::string text;
        while (written_ < upto && next_line(r_.output, written_, text)) {
            walk_step s{walk_step::line, current_, -1, text, stack_, current_, -1};
            if (failed_) {
                s.kind = walk_step::message;
                s.node = s.current = -1;
            } else if (current_ >= 0) {
                listed_[static_cast<std::size_t>(current_)] = true;
            }
            add(s);
        }
    }

    // Applies events[k]; false with a fault when it is none that the walk
    // makes.
    bool event(std::size_t &k)
    {
        const recorded_event &e = r_.events[k];
        const int inner = state_.innermost();
        const std::vector<unsigned char> released =
            e.kind == recorded_event::release && state_.memory.count(e.address) != 0
                ? state_.memory[e.address]
                : std::vector<unsigned char>{};
        running_ = state_.frames;
        state_.apply(e);
        switch (e.kind) {
        case recorded_event::call:
            popped_ = e.function == list_pop_fn_ ? false : popped_;
            return true;
        case recorded_event::leave:
            if (e.function == list_pop_fn_ && !popped_) {
                add({walk_step::empty_pop, -1, -1, "", {}, -1, -1});
                current_ = -1;
            }
            return true;
        case recorded_event::refusal:
            failed_ = true;
            add({walk_step::refused, current_, -1, "", stack_, current_, -1});
            return true;
        case recorded_event::allocation:
            return e.block_kind == record_node ? node_inside() : push(k);
        case recorded_event::release:
            return node_of_.count(e.address) != 0 ? node_inside() : release(e, released, inner);
        case recorded_event::jump:
            if (failed_ && left_ == 0 && !running_.empty()) {
                add({walk_step::jump, current_, -1, "", stack_, current_, -1});
                left_ = running_.size() - 1; // the calls above print_tree's
            }
            return true;
        case recorded_event::store:
        case recorded_event::end:
            return true;
        }
        return true;
    }

    bool node_inside()
    {
        failed("a node allocated or released inside print_tree");
        return false;
    }

    // A push: a cell allocated in list_create_item, whose bytes are stored
    // by the events that follow, so the push is read off the state then.
    bool push(std::size_t k)
    {
        const recorded_event &e = r_.events[k];
        for (std::size_t j = k + 1;
             j < r_.events.size() && r_.events[j].kind == recorded_event::store; ++j)
            state_.apply(r_.events[j]);
        if (!stack_now() || stack_.empty() || stack_.front().offset != offset(e.address)) {
            failed("the stack's cells form no single chain with the new cell on top");
            return false;
        }
        const int pushed = stack_.front().node;
        if (pushed < 0) {
            failed("a pushed cell holds no node of the tree");
            return false;
        }
        const traced_node &n = walk_.nodes[static_cast<std::size_t>(pushed)];
        current_ = listed_[static_cast<std::size_t>(pushed)] ? n.right : n.left;
        add({walk_step::push, pushed, offset(e.address), "", stack_, current_, -1});
        return true;
    }

    // A release: a pop's in list_pop, or one of list_free's after the jump
    // (list_free runs only on the failure path).
    bool release(const recorded_event &e, const std::vector<unsigned char> &released, int inner)
    {
        const int node = index(pointer_of(released, offsetof(stack_item, node)));
        if (!stack_now()) {
            failed("the stack's cells form no single chain");
            return false;
        }
        if (inner == list_free_fn_ && failed_) {
            add({walk_step::release, node, offset(e.address), "", stack_, -1, -1});
            return true;
        }
        if (inner != list_pop_fn_) {
            failed("a cell released outside list_pop and list_free");
            return false;
        }
        popped_ = true;
        int came_from = -1;
        if (node >= 0)
            came_from = walk_.nodes[static_cast<std::size_t>(node)].left == current_ ? 0 : 1;
        current_ = node;
        add({walk_step::pop, node, offset(e.address), "", stack_, current_, came_from});
        return true;
    }
};

} // namespace

traced_walk walk_of(const recording &r) { return walk_reader(r).read(); }

traced_walk trace_walk(const std::vector<std::int32_t> &keys, long refuse_push)
{
    recording r;
    std::string error;
    if (!record_tree_run(keys, refuse_push, r, &error)) {
        traced_walk walk;
        walk.fault = error;
        return walk;
    }
    return walk_of(r);
}
