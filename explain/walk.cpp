#include "explain/walk.h"

#include "explain/trace.h"
#include "tree/stack.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The cells of a stack, top first, from the live cells' bytes.
std::vector<traced_cell> stack_of(const std::vector<traced_block> &cells,
                                  const std::map<std::uintptr_t, int> &node_of, std::uintptr_t base)
{
    std::vector<traced_cell> stack;
    for (std::size_t i : trace_chain(cells, offsetof(stack_item, link))) {
        const auto found =
            node_of.find(trace_field<std::uintptr_t>(cells[i].bytes, offsetof(stack_item, node)));
        stack.push_back({static_cast<long>(cells[i].address - base),
                         found == node_of.end() ? -1 : found->second});
    }
    return stack;
}

// The live cells just before event e: those it copied, and a released one.
std::vector<traced_block> cells_before(const trace_event &e)
{
    std::vector<traced_block> cells = e.watched;
    if (e.kind == trace_event::release)
        cells.push_back({e.address, e.released});
    return cells;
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

traced_walk trace_walk(const std::vector<std::int32_t> &keys, long refuse_push)
{
    traced_walk walk;
    tree_node *root = nullptr;

    if (!trace_start(0, 0)) {
        walk.fault = "cannot record: standard output cannot be redirected";
        return walk;
    }
    bool inserted = true;
    for (std::int32_t key : keys)
        inserted = inserted && zarad(&root, key) == 1;
    const trace insertion = trace_stop();
    if (!inserted || insertion.events.size() != keys.size()) {
        tree_free(root);
        walk.fault = "cannot record the insertions";
        return walk;
    }

    // The nodes, read from their real blocks after the last insertion.
    std::map<std::uintptr_t, int> node_of;
    for (std::size_t i = 0; i < insertion.events.size(); ++i)
        node_of[insertion.events[i].address] = static_cast<int>(i);
    std::uintptr_t base = node_of.empty() ? 0 : node_of.begin()->first;
    std::map<std::uintptr_t, std::vector<unsigned char>> bytes;
    for (const traced_block &b : insertion.live)
        bytes[b.address] = b.bytes;

    const auto root_address = reinterpret_cast<std::uintptr_t>(root);
    if (!trace_start(0, 0)) {
        tree_free(root);
        walk.fault = "cannot record: standard output cannot be redirected";
        return walk;
    }
    print_tree_rek(root);
    walk.recursive_output = trace_stop().output;
    if (!trace_start(refuse_push, sizeof(stack_item))) {
        tree_free(root);
        walk.fault = "cannot record: standard output cannot be redirected";
        return walk;
    }
    print_tree(root);
    const trace listing = trace_stop();
    tree_free(root);

    for (const trace_event &e : listing.events)
        if (e.address != 0)
            base = std::min(base, e.address);
    const auto index = [&node_of](std::uintptr_t address) {
        const auto found = node_of.find(address);
        return found == node_of.end() ? -1 : found->second;
    };
    for (std::size_t i = 0; i < insertion.events.size(); ++i) {
        const std::uintptr_t address = insertion.events[i].address;
        const std::vector<unsigned char> &b = bytes[address];
        walk.nodes.push_back({trace_field<std::int32_t>(b, offsetof(tree_node, key)),
                              static_cast<long>(address - base),
                              index(trace_field<std::uintptr_t>(b, offsetof(tree_node, lchild))),
                              index(trace_field<std::uintptr_t>(b, offsetof(tree_node, rchild)))});
    }
    walk.root = index(root_address);
    walk.output = listing.output;
    if (listing.events.empty() && keys.size() > 1) {
        walk.fault = "cannot record the walk";
        return walk;
    }

    // The steps, in the order of the events, each line where its bytes fall.
    std::size_t written = 0; // bytes of the output taken into steps so far
    std::vector<bool> listed(walk.nodes.size(), false);
    bool failed = false;
    int current = walk.root;
    std::vector<walk_step> &steps = walk.steps;
    auto add = [&](walk_step s) { steps.push_back(std::move(s)); };
    auto take_lines = [&](std::size_t upto, const std::vector<traced_cell> &stack) {
        std::string text;
        while (written < upto && next_line(listing.output, written, text)) {
            walk_step s{walk_step::line, -1, -1, text, stack, -1, -1};
            if (!failed) {
                s.node = current;
                if (current >= 0)
                    listed[static_cast<std::size_t>(current)] = true;
            } else {
                s.kind = walk_step::message;
            }
            s.current = current;
            add(s);
        }
    };

    std::vector<traced_cell> stack;
    for (std::size_t k = 0; k < listing.events.size(); ++k) {
        const trace_event &e = listing.events[k];
        stack = stack_of(cells_before(e), node_of, base);
        take_lines(e.written, stack);
        const std::vector<traced_cell> after =
            k + 1 < listing.events.size()
                ? stack_of(cells_before(listing.events[k + 1]), node_of, base)
                : stack_of(listing.live, node_of, base);
        if (e.kind == trace_event::refusal) {
            failed = true;
            add({walk_step::refused, current, -1, "", after, current, -1});
        } else if (e.kind == trace_event::allocation) {
            const int pushed = after.empty() ? -1 : after.front().node;
            const traced_node &n = walk.nodes[static_cast<std::size_t>(pushed < 0 ? 0 : pushed)];
            current = pushed < 0 ? -1 : listed[static_cast<std::size_t>(pushed)] ? n.right : n.left;
            add({walk_step::push, pushed, static_cast<long>(e.address - base), "", after, current,
                 -1});
        } else {
            const int popped =
                index(trace_field<std::uintptr_t>(e.released, offsetof(stack_item, node)));
            if (failed) {
                add({walk_step::release, popped, static_cast<long>(e.address - base), "", after, -1,
                     -1});
                continue;
            }
            const traced_node &n = walk.nodes[static_cast<std::size_t>(popped < 0 ? 0 : popped)];
            const int came_from = popped < 0 ? -1 : n.left == current ? 0 : 1;
            current = popped;
            add({walk_step::pop, popped, static_cast<long>(e.address - base), "", after, current,
                 came_from});
        }
    }
    take_lines(listing.output.size(), stack_of(listing.live, node_of, base));
    if (!failed && !walk.nodes.empty())
        add({walk_step::empty_pop, -1, -1, "", {}, -1, -1});
    return walk;
}
