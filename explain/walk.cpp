#include "explain/walk.h"

#include "record/recorder.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>

extern tree_node *bvs; // the root of the runs recorded here (record/tree_root.cpp)
extern const record_program recorded_program;

namespace {

const char separator[] = "------------------------------------------------\n";

// treeprint's main over keys, but its line on standard error.
int treeprint_steps(const std::vector<std::int32_t> &keys)
{
    print_tree_rek(bvs);
    std::fputs("\n", stdout);
    for (std::int32_t key : keys) {
        if (!zarad(&bvs, key)) {
            // The program writes "Chyba." to standard error here; the tool
            // does not, so that it is not taken for the tool's own error.
            tree_free(bvs);
            bvs = nullptr;
            return 1;
        }
    }
    std::fputs(separator, stdout);
    print_tree_rek(bvs);
    std::fputs(separator, stdout);
    print_tree(bvs);
    std::fputs(separator, stdout);
    tree_free(bvs);
    bvs = nullptr;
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

std::vector<std::int32_t> treeprint_keys()
{
    std::srand(1);
    std::vector<std::int32_t> keys;
    for (int i = 0; i <= 10; i++)
        keys.push_back(std::rand() % 50);
    return keys;
}

bool record_tree_run(const std::vector<std::int32_t> &keys, long refuse_push, recording &out,
                     std::string *error)
{
    return record_tree_run(keys, {record_cell, refuse_push}, out, error);
}

bool record_tree_run(const std::vector<std::int32_t> &keys, recorded_refusal refusal,
                     recording &out, std::string *error)
{
    if (!record_begin(recorded_program, refusal.kind, refusal.at)) {
        if (error != nullptr)
            *error = "cannot record: standard output cannot be redirected";
        return false;
    }
    const int status = treeprint_steps(keys);
    return read_recording(record_end(status, nullptr), out, error);
}

bool is_treeprint_run(const recording &r, std::size_t most_keys, std::string *why)
{
    const auto fault = [why](const std::string &what) {
        if (why != nullptr)
            *why = what;
        return false;
    };
    recorded_refusal refusal;
    if (!refusal_of(r, refusal))
        return fault("more than one allocation refused");
    // The keys: each node's as create_node returns it; a refused node's
    // insertion fails before its key is stored anywhere.
    const int create_fn = function_named(r, "create_node");
    std::vector<std::int32_t> keys;
    std::uint64_t fresh = 0;
    replay state(r);
    for (const recorded_event &e : r.events) {
        state.apply(e);
        const bool node = e.block_kind == record_node;
        if (node && (e.kind == recorded_event::allocation || e.kind == recorded_event::refusal) &&
            keys.size() == most_keys)
            return fault("more insertions than " + std::to_string(most_keys));
        if (node && e.kind == recorded_event::allocation)
            fresh = e.address;
        else if (node && e.kind == recorded_event::refusal)
            keys.push_back(0);
        if (e.kind == recorded_event::leave && e.function == create_fn && fresh != 0) {
            keys.push_back(field_of<std::int32_t>(state.memory[fresh], offsetof(tree_node, key)));
            fresh = 0;
        }
    }
    recording made;
    std::string error;
    if (!record_tree_run(keys, refusal, made, &error))
        return fault(error);
    return same_run(r, made, why);
}

namespace {

// Whether the nodes, in insertion order, are linked as the search tree that
// inserting their keys in that order makes.
bool is_search_tree_of_keys(const traced_walk &walk)
{
    const std::vector<traced_node> &nodes = walk.nodes;
    if (walk.root != (nodes.empty() ? -1 : 0))
        return false;
    std::vector<int> left(nodes.size(), -1);
    std::vector<int> right(nodes.size(), -1);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        int *link = nullptr;
        for (int at = 0; at >= 0; at = *link) {
            const auto n = static_cast<std::size_t>(at);
            link = nodes[i].key < nodes[n].key ? &left[n] : &right[n];
        }
        *link = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].left != left[i] || nodes[i].right != right[i])
            return false;
    return true;
}

} // namespace

traced_walk walk_of(const recording &r)
{
    traced_walk walk;
    const int print_tree_fn = function_named(r, "print_tree");
    const int list_pop_fn = function_named(r, "list_pop");
    const int list_free_fn = function_named(r, "list_free");
    if (r.program != "treeprint" || print_tree_fn < 0 || list_pop_fn < 0 || list_free_fn < 0) {
        walk.fault = "not a recording of treeprint";
        return walk;
    }
    const std::uint64_t base = lowest_block(r);
    const auto offset = [base](std::uint64_t address) { return static_cast<long>(address - base); };

    // The nodes: every block create_node allocated, with its bytes as they
    // stand when the walk starts; the root is bvs then.
    replay state(r);
    std::map<std::uint64_t, int> node_of;
    std::vector<std::uint64_t> node_addresses;
    std::size_t k = 0;
    for (; k < r.events.size(); ++k) {
        const recorded_event &e = r.events[k];
        if (e.kind == recorded_event::call && e.function == print_tree_fn)
            break;
        if (e.kind == recorded_event::allocation && e.block_kind == record_node) {
            node_of[e.address] = static_cast<int>(node_addresses.size());
            node_addresses.push_back(e.address);
        }
        state.apply(e);
    }
    if (k == r.events.size()) {
        walk.fault = r.status != 0 ? "the run ended before its walk: an insertion failed"
                                   : "the recording holds no walk";
        return walk;
    }
    const auto index = [&node_of](std::uint64_t address) {
        const auto found = node_of.find(address);
        return found == node_of.end() ? -1 : found->second;
    };
    for (std::uint64_t address : node_addresses) {
        const std::vector<unsigned char> &b = state.memory[address];
        walk.nodes.push_back({field_of<std::int32_t>(b, offsetof(tree_node, key)), offset(address),
                              index(pointer_of(b, offsetof(tree_node, lchild))),
                              index(pointer_of(b, offsetof(tree_node, rchild)))});
    }
    if (r.roots.empty()) {
        walk.fault = "not a recording of treeprint";
        return walk;
    }
    walk.root = index(pointer_of(state.memory[r.roots[0].address], 0));
    if (!is_search_tree_of_keys(walk)) {
        walk.fault = "the tree is not the search tree of its keys in the order of their insertion";
        return walk;
    }

    // The steps, in the order of the events, each line where its bytes fall.
    const std::size_t walk_start = r.events[k].written;
    std::size_t written = walk_start; // bytes of the output taken into steps so far
    std::vector<bool> listed(walk.nodes.size(), false);
    bool failed = false;
    int current = walk.root;
    std::vector<walk_step> &steps = walk.steps;
    std::vector<traced_cell> stack;
    const auto stack_now = [&]() {
        std::vector<std::uint64_t> order;
        std::vector<traced_cell> cells;
        if (!chain_order(state.blocks_of(record_cell), offsetof(stack_item, link), order))
            return false;
        cells.reserve(order.size());
        for (std::uint64_t address : order)
            cells.push_back({offset(address),
                             index(pointer_of(state.memory[address], offsetof(stack_item, node)))});
        stack = cells;
        return true;
    };
    const auto add = [&](walk_step s) {
        s.written = written;
        steps.push_back(std::move(s));
    };
    const auto take_lines = [&](std::size_t upto) {
        std::string text;
        while (written < upto && next_line(r.output, written, text)) {
            walk_step s{walk_step::line, current, -1, text, stack, current, -1};
            if (failed) {
                s.kind = walk_step::message;
                s.node = s.current = -1;
            } else if (current >= 0) {
                listed[static_cast<std::size_t>(current)] = true;
            }
            add(s);
        }
    };

    bool popped = false; // the open list_pop has released a cell
    std::size_t end_written = r.output.size();
    for (++k; k < r.events.size(); ++k) {
        const recorded_event &e = r.events[k];
        take_lines(e.written);
        const int inner = state.innermost();
        const std::vector<unsigned char> released =
            e.kind == recorded_event::release && state.memory.count(e.address) != 0
                ? state.memory[e.address]
                : std::vector<unsigned char>{};
        state.apply(e);
        if (e.kind == recorded_event::leave && e.function == print_tree_fn &&
            state.frames.empty()) {
            end_written = e.written;
            break;
        }
        if (e.kind == recorded_event::call && e.function == list_pop_fn) {
            popped = false;
        }
        if (e.kind == recorded_event::leave && e.function == list_pop_fn && !popped) {
            add({walk_step::empty_pop, -1, -1, "", {}, -1, -1});
            current = -1;
        }
        if (e.kind == recorded_event::store || e.kind == recorded_event::call ||
            e.kind == recorded_event::leave || e.kind == recorded_event::jump)
            continue;
        if (e.kind == recorded_event::refusal) {
            failed = true;
            add({walk_step::refused, current, -1, "", stack, current, -1});
            continue;
        }
        if (e.block_kind == record_node ||
            (e.kind == recorded_event::release && node_of.count(e.address) != 0)) {
            walk.fault = "a node allocated or released inside print_tree";
            return walk;
        }
        // An allocation is made in list_create_item; the cell's bytes are
        // stored by the next event, so the push is read off the state then.
        if (e.kind == recorded_event::allocation) {
            for (std::size_t j = k + 1;
                 j < r.events.size() && r.events[j].kind == recorded_event::store; ++j)
                state.apply(r.events[j]);
            if (!stack_now() || stack.empty() || stack.front().offset != offset(e.address)) {
                walk.fault = "the stack's cells form no single chain with the new cell on top";
                return walk;
            }
            const int pushed = stack.front().node;
            if (pushed < 0) {
                walk.fault = "a pushed cell holds no node of the tree";
                return walk;
            }
            const traced_node &n = walk.nodes[static_cast<std::size_t>(pushed)];
            current = listed[static_cast<std::size_t>(pushed)] ? n.right : n.left;
            add({walk_step::push, pushed, offset(e.address), "", stack, current, -1});
            continue;
        }
        // A release: a pop's in list_pop, or one of list_free's after the jump.
        const int node = index(pointer_of(released, offsetof(stack_item, node)));
        if (!stack_now()) {
            walk.fault = "the stack's cells form no single chain";
            return walk;
        }
        // list_free runs only on the failure path, after the jump.
        if (inner == list_free_fn && failed) {
            add({walk_step::release, -1, offset(e.address), "", stack, -1, -1});
            steps.back().node = node;
            continue;
        }
        if (inner != list_pop_fn) {
            walk.fault = "a cell released outside list_pop and list_free";
            return walk;
        }
        popped = true;
        int came_from = -1;
        if (node >= 0)
            came_from = walk.nodes[static_cast<std::size_t>(node)].left == current ? 0 : 1;
        current = node;
        add({walk_step::pop, node, offset(e.address), "", stack, current, came_from});
    }
    take_lines(end_written);
    walk.output = r.output.substr(walk_start, written - walk_start);
    return walk;
}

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
