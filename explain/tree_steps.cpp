#include "explain/tree_steps.h"

#include "tree/stack.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace tree_code;

std::string key_text(const traced_walk &walk, int node)
{
    return node < 0 ? "?" : std::to_string(walk.nodes[static_cast<std::size_t>(node)].key);
}

std::string pointer_text(const traced_walk &walk, int node)
{
    return node < 0 ? "NULL" : "→" + key_text(walk, node);
}

namespace {

// The steps of a recorded run of treeprint, read event by event.
class run_reader {
public:
    run_reader(const recording &r, const traced_walk &walk) : r_(r), walk_(walk) {}

    std::vector<tree_step> steps()
    {
        for (const recorded_event &e : r_.events)
            if (e.kind == recorded_event::allocation && e.block_kind == record_node)
                node_at_[e.address] = static_cast<int>(node_at_.size());
        replay state(r_);
        for (std::size_t k = 0; k < r_.events.size(); ++k) {
            const recorded_event &e = r_.events[k];
            event_ = k;
            if (state.frames.empty() && e.written > written_)
                main_wrote(e.written);
            written_ = e.written;
            const std::vector<int> frames = state.frames;
            const std::string name =
                e.function >= 0 ? r_.functions[static_cast<std::size_t>(e.function)].name : "";
            state.apply(e);
            if (e.kind == recorded_event::call && name == "print_tree" && frames.empty()) {
                walk_phase();
                while (k + 1 < r_.events.size() &&
                       (r_.events[k].kind != recorded_event::leave ||
                        r_.functions[static_cast<std::size_t>(r_.events[k].function)].name !=
                            "print_tree"))
                    state.apply(r_.events[++k]);
                written_ = r_.events[k].written;
                continue;
            }
            event(e, name, frames);
        }
        return steps_;
    }

private:
    const recording &r_;
    const traced_walk &walk_;
    std::vector<tree_step> steps_;
    std::map<std::uint64_t, int> node_at_;
    std::size_t written_ = 0;
    std::size_t event_ = 0; // the event being read
    int separators_ = 0;
    int rek_calls_ = 0;
    int inserted_ = 0;
    int fresh_ = -1;
    bool linked_ = false;
    std::vector<int> path_;
    struct rek_frame {
        int node;
        std::size_t level;
        bool written;
    };
    std::vector<rek_frame> rek_;
    std::size_t released_ = 0;
    struct free_frame {
        int node;      // the node the call frees, or -1 for a NULL son
        int calls = 0; // the calls it has made on its sons
    };
    std::vector<free_frame> frees_; // tree_free's calls running, outermost first
    std::vector<int> freed_;

    // A step of kind, highlighting lines, with the structures as they stand.
    tree_step &add(tree_step_kind kind, std::vector<tree_line> lines)
    {
        tree_step s;
        s.kind = kind;
        s.lines = std::move(lines);
        s.written = written_;
        s.event = static_cast<long>(event_);
        s.inserted = inserted_;
        s.fresh = fresh_;
        s.linked = linked_;
        s.path = path_;
        s.freed = freed_;
        for (auto f = rek_.rbegin(); f != rek_.rend(); ++f) {
            s.open.push_back(f->node);
            s.frames.push_back(rek0_call(f->node, f->level));
        }
        steps_.push_back(s);
        return steps_.back();
    }

    std::string key(int node) const { return key_text(walk_, node); }
    std::string rek0_call(int node, std::size_t level) const
    {
        return "print_tree_rek0(" + pointer_text(walk_, node) + ", " + std::to_string(level) + ")";
    }

    // The step's calls, innermost first: inner, the open print_tree_rek0
    // calls, outer, and main.
    static void frames_of(tree_step &s, const std::vector<std::string> &inner,
                          const std::vector<std::string> &outer = {})
    {
        s.frames.insert(s.frames.begin(), inner.begin(), inner.end());
        s.frames.insert(s.frames.end(), outer.begin(), outer.end());
        s.frames.push_back("main()");
    }

    // Output written by main itself, between the modules' calls.
    void main_wrote(std::size_t upto)
    {
        const std::string text = r_.output.substr(written_, upto - written_);
        written_ = upto;
        static const tree_line separators[] = {main_first_separator, main_second_separator,
                                               main_third_separator};
        if (text.find("---") != std::string::npos) {
            frames_of(add(tree_step_kind::main_separator,
                          {separators[separators_ < 2 ? separators_ : 2]}),
                      {});
            ++separators_;
        } else {
            frames_of(add(tree_step_kind::main_empty_line, {main_empty_line}), {});
        }
    }

    void event(const recorded_event &e, const std::string &name, const std::vector<int> &frames)
    {
        switch (e.kind) {
        case recorded_event::call:
            called(name, frames.empty());
            return;
        case recorded_event::leave:
            returned(name, frames.size());
            return;
        case recorded_event::allocation:
            if (e.block_kind == record_node)
                node_allocated(e);
            return;
        case recorded_event::store:
            if (fresh_ >= 0 && !linked_ && stores_link(e))
                node_linked(e);
            return;
        case recorded_event::release:
            if (node_at_.count(e.address) != 0)
                node_freed(node_at_.at(e.address));
            return;
        case recorded_event::end: {
            tree_step &s = add(tree_step_kind::end, {main_returns});
            s.status = r_.status;
            s.frames.clear(); // main has returned
            return;
        }
        case recorded_event::refusal:
        case recorded_event::jump:
            return;
        }
    }

    // A call of a recorded function; from_main: main made it.
    void called(const std::string &name, bool from_main)
    {
        if (name == "print_tree_rek" && from_main)
            listing_called();
        else if (name == "zarad")
            insertion_called();
        else if (name == "tree_put")
            comparisons();
        else if (name == "print_tree_rek0")
            rek0_called();
        else if (name == "tree_free")
            free_called(from_main);
    }

    // A call of tree_free: main's on bvs, or one on a son of the node its
    // caller frees (the left son first), derived from the tree.
    void free_called(bool from_main)
    {
        if (from_main) {
            frees_ = {{walk_.root}};
            frames_of(add(tree_step_kind::release, {main_releases}), {"tree_free(bvs)"});
            return;
        }
        if (frees_.empty() || frees_.back().node < 0)
            return; // tree_free(NULL) makes no call
        free_frame &caller = frees_.back();
        frees_.push_back({child_of(caller.node, caller.calls++ == 0)});
    }

    // tree_free frees a node: the one its innermost call frees.
    void node_freed(int node)
    {
        ++released_;
        freed_.push_back(node);
        tree_step &s = add(tree_step_kind::node_freed, {free_releases});
        s.node = node;
        std::vector<std::string> calls;
        calls.reserve(frees_.size());
        for (auto f = frees_.rbegin(); f != frees_.rend(); ++f)
            calls.push_back("tree_free(" + pointer_text(walk_, f->node) + ")");
        if (!calls.empty())
            calls.back() = "tree_free(bvs)";
        frames_of(s, calls);
    }

    // A return of a recorded function, depth the calls running before it.
    void returned(const std::string &name, std::size_t depth)
    {
        if (name == "print_tree_rek" && rek_calls_ == 1) {
            frames_of(add(tree_step_kind::empty_line, {rek_empty}), {"print_tree_rek(bvs)"});
        } else if (name == "zarad") {
            fresh_ = -1;
            path_.clear();
        } else if (name == "print_node" && !rek_.empty()) {
            rek_line();
        } else if (name == "print_tree_rek0" && !rek_.empty()) {
            rek0_returned();
        } else if (name == "tree_free" && !frees_.empty()) {
            frees_.pop_back();
            if (depth == 1)
                tree_released();
        }
    }

    // tree_free returns to main: the tree is released.
    void tree_released()
    {
        inserted_ = 0;
        tree_step &s = add(tree_step_kind::released, {free_releases});
        s.count = released_;
        frames_of(s, {});
    }

    // The son of node on one side.
    int child_of(int node, bool left) const
    {
        const traced_node &n = walk_.nodes[static_cast<std::size_t>(node)];
        return left ? n.left : n.right;
    }

    // main calls print_tree_rek: the empty tree, or the recursive listing.
    void listing_called()
    {
        tree_step &s = rek_calls_ == 0 ? add(tree_step_kind::empty_listing, {main_lists_empty})
                                       : add(tree_step_kind::listing, {main_lists_recursively});
        ++rek_calls_;
        frames_of(s, {"print_tree_rek(bvs)"});
    }

    // main calls zarad: an insertion begins.
    void insertion_called()
    {
        fresh_ = -1; // no node until create_node allocates it
        linked_ = false;
        path_.clear();
        tree_step &s = add(tree_step_kind::insertion, {main_inserts});
        s.node = inserted_;
        frames_of(s, {"zarad(&bvs, " + key(inserted_) + ")"});
    }

    // create_node allocates the new node.
    void node_allocated(const recorded_event &e)
    {
        fresh_ = node_at_.at(e.address);
        const std::string k = key(fresh_);
        tree_step &s = add(tree_step_kind::allocation, {create_allocates});
        s.node = fresh_;
        frames_of(s, {"create_node(&node, " + k + ", NULL, NULL)", "zarad(&bvs, " + k + ")"});
    }

    // tree_put is called: its comparisons on the way down. tree_put's loop
    // makes no call, so they are derived from the tree as it stands.
    void comparisons()
    {
        const std::int32_t k = walk_.nodes[static_cast<std::size_t>(fresh_)].key;
        int at = inserted_ == 0 ? -1 : walk_.root;
        while (at >= 0 && at < inserted_) {
            const bool left = k < walk_.nodes[static_cast<std::size_t>(at)].key;
            tree_step &s = add(tree_step_kind::comparison, {put_compares});
            s.node = fresh_;
            s.compared = at;
            s.left = left;
            frames_of(s, {"tree_put(&bvs, " + pointer_text(walk_, fresh_) + ")",
                          "zarad(&bvs, " + std::to_string(k) + ")"});
            path_.push_back(at);
            const int next = child_of(at, left);
            at = next >= 0 && next < inserted_ ? next : -1;
        }
    }

    // A store links the new node into the tree.
    void node_linked(const recorded_event &e)
    {
        const std::string k = key(fresh_);
        linked_ = true;
        ++inserted_;
        tree_step &s = add(tree_step_kind::link, {put_links});
        s.node = fresh_;
        if (e.address != r_.roots.at(0).address) {
            s.parent = node_at_.at(e.address);
            s.left = pointer_of(e.bytes, offsetof(tree_node, lchild)) == address_of(fresh_);
        }
        frames_of(
            s, {"tree_put(&bvs, " + pointer_text(walk_, fresh_) + ")", "zarad(&bvs, " + k + ")"});
    }

    // A call of print_tree_rek0: its node and level.
    void rek0_called()
    {
        int node = walk_.root;
        std::size_t level = 0;
        std::vector<tree_line> lines = {rek_calls};
        if (!rek_.empty()) {
            const rek_frame &parent = rek_.back();
            node = child_of(parent.node, !parent.written);
            level = parent.level + 1;
            lines = {parent.written ? rek0_right : rek0_left};
        }
        rek_.push_back({node, level, false});
        tree_step &s = add(tree_step_kind::rek0_call, lines);
        s.node = node;
        s.current = node;
        s.level = level;
        frames_of(s, {}, {"print_tree_rek(bvs)"});
    }

    // print_node returns to print_tree_rek0: the line is written.
    void rek_line()
    {
        rek_frame &f = rek_.back();
        f.written = true;
        tree_step &s = add(tree_step_kind::rek0_line, {rek0_line});
        s.node = f.node;
        s.current = f.node;
        s.level = f.level;
        frames_of(
            s, {"print_node(" + pointer_text(walk_, f.node) + ", " + std::to_string(f.level) + ")"},
            {"print_tree_rek(bvs)"});
    }

    // print_tree_rek0 returns.
    void rek0_returned()
    {
        const rek_frame f = rek_.back();
        tree_step &s = add(tree_step_kind::rek0_return, {rek0_return});
        s.node = f.node;
        s.current = f.node;
        s.level = f.level;
        frames_of(s, {}, {"print_tree_rek(bvs)"});
        rek_.pop_back();
    }

    // Whether the store e links the new node: bvs, or a son of a node, now
    // points to it.
    bool stores_link(const recorded_event &e) const
    {
        const std::uint64_t fresh = address_of(fresh_);
        if (e.address == r_.roots.at(0).address)
            return pointer_of(e.bytes, 0) == fresh;
        return node_at_.count(e.address) != 0 && e.address != fresh &&
               (pointer_of(e.bytes, offsetof(tree_node, lchild)) == fresh ||
                pointer_of(e.bytes, offsetof(tree_node, rchild)) == fresh);
    }

    std::uint64_t address_of(int node) const
    {
        for (const auto &[address, index] : node_at_)
            if (index == node)
                return address;
        return 0;
    }

    // Whether walk step i is on the way up: a line right after a pop, or the
    // push (or the refused push) right after such a line.
    bool climbing_at(std::size_t i) const
    {
        const std::vector<walk_step> &steps = walk_.steps;
        if (i == 0)
            return false;
        const walk_step::kind_t kind = steps[i].kind;
        const walk_step::kind_t before = steps[i - 1].kind;
        const bool pushing = kind == walk_step::push || kind == walk_step::refused;
        return (kind == walk_step::line && before == walk_step::pop) ||
               (pushing && before == walk_step::line && i > 1 &&
                steps[i - 2].kind == walk_step::pop);
    }

    // print_tree's depth after walk step s: the stack's height, -1 after a
    // pop from the empty stack, indeterminate once the longjmp has landed.
    static void walk_depth(tree_step &out, const walk_step &s, long &depth, bool &failed)
    {
        const bool failing = s.kind == walk_step::refused || s.kind == walk_step::jump;
        failed = failed || failing;
        if (s.kind == walk_step::empty_pop)
            depth = -1;
        else if (!failed || failing)
            depth = static_cast<long>(s.stack.size());
        out.depth = depth;
        out.depth_shown = !failed || failing;
    }

    // The calls running at walk step s, innermost first, as print_tree and
    // its helpers make them; the pointer a push passes on is the node s
    // pushes, print_node's level the depth.
    std::vector<std::string> walk_frames(const walk_step &s, long depth) const
    {
        const std::string node = pointer_text(walk_, s.node);
        const std::map<std::string, std::string> calls = {
            {"print_tree", "print_tree(bvs)"},
            {"print_node", "print_node(" + node + ", " + std::to_string(depth) + ")"},
            {"push_or_abandon", "push_or_abandon(&top, " + node + ", &depth, recovery)"},
            {"push_node", "push_node(&cells, " + node + ", depth)"},
            {"list_push", "list_push(top, " + node + ")"},
            {"list_create_item", "list_create_item(&item, " + node + ", *top)"},
            {"pop_from", "pop_from(&top, &current, &depth)"},
            {"pop_node", "pop_node(&cells, node, depth)"},
            {"list_pop", "list_pop(top, node)"},
            {"list_free", "list_free(top)"},
        };
        std::vector<std::string> frames;
        frames.reserve(s.calls.size());
        for (auto f = s.calls.rbegin(); f != s.calls.rend(); ++f) {
            const auto call = calls.find(r_.functions[static_cast<std::size_t>(*f)].name);
            frames.push_back(call == calls.end() ? "?" : call->second);
        }
        return frames;
    }

    // The lines walk step s of print_tree highlights.
    static std::vector<tree_line> walk_lines(const walk_step &s, bool climbing, bool after_line)
    {
        // The first of print_tree's pushes, the second after a line, the third climbing.
        tree_line push = walk_left_push;
        tree_line step = walk_left_step;
        if (climbing) {
            push = walk_climb_push;
            step = walk_climb_step;
        } else if (after_line) {
            push = walk_right_push;
            step = walk_right_step;
        }
        switch (s.kind) {
        case walk_step::line:
            return {climbing ? walk_climb_line : walk_line};
        case walk_step::push:
            return {push, step};
        case walk_step::refused: // the push that failed
            return {push};
        case walk_step::jump:
            return {walk_jumps};
        case walk_step::pop:
        case walk_step::empty_pop: // then the loop's condition, far above, ends it
            return {walk_pop};
        case walk_step::message: // where longjmp lands, and what follows
            return {walk_lands, walk_message};
        case walk_step::release:
            return {walk_releases};
        }
        return {};
    }

    void walk_phase()
    {
        tree_step &call = add(tree_step_kind::walk_call, {main_lists_iteratively});
        call.depth = 0;
        call.depth_shown = true; // print_tree sets current to root as it starts
        frames_of(call, {"print_tree(bvs)"});
        long depth = 0;
        bool failed = false;
        for (std::size_t i = 0; i < walk_.steps.size(); ++i) {
            const walk_step &s = walk_.steps[i];
            const bool climbing = climbing_at(i);
            const bool after_line = i > 0 && walk_.steps[i - 1].kind == walk_step::line;
            written_ = s.written;
            tree_step &out = add(tree_step_kind::walk, walk_lines(s, climbing, after_line));
            out.event = s.event;
            out.walk_kind = s.kind;
            out.node = s.node;
            out.current = s.current;
            out.came_from = s.came_from;
            out.climbing = climbing;
            out.stack = s.stack;
            if (s.kind == walk_step::pop || s.kind == walk_step::release)
                out.released = {s.cell, s.node};
            walk_depth(out, s, depth, failed);
            frames_of(out, walk_frames(s, depth));
        }
        written_ = walk_.steps.empty() ? written_ : walk_.steps.back().written;
    }
};

// The variables of each step (tree_step::variables), derived from the tree
// and the steps before.
class variables_reader {
public:
    explicit variables_reader(const traced_walk &walk) : walk_(walk) {}

    void fill(std::vector<tree_step> &steps)
    {
        for (tree_step &s : steps) {
            switch (s.kind) {
            case tree_step_kind::comparison: // link now points to the son's link it chose
                s.variables = {{"node", pointer_text(walk_, s.node)},
                               {"link", slot(s.compared, s.left)}};
                break;
            case tree_step_kind::link:
                s.variables = {{"node", pointer_text(walk_, s.node)},
                               {"link", slot(s.parent, s.left)}};
                break;
            case tree_step_kind::rek0_call: // the caller's, print_tree_rek0's from level 1
                if (s.level > 0)
                    s.variables =
                        rek0(walk_.nodes[static_cast<std::size_t>(s.node)].parent, s.level - 1);
                break;
            case tree_step_kind::rek0_line:
            case tree_step_kind::rek0_return:
                s.variables = rek0(s.node, s.level);
                break;
            case tree_step_kind::walk_call:
                current_ = walk_.root;
                jumped_top_.clear();
                break;
            case tree_step_kind::walk:
                walk(s);
                break;
            default:
                break;
            }
        }
    }

private:
    const traced_walk &walk_;
    int current_ = -1;       // the walk's current before the step
    int previous_ = -1;      // its previous, while in scope
    std::string jumped_top_; // top's value when the longjmp left the loop

    std::string slot(int parent, bool left) const
    {
        return parent < 0
                   ? "&bvs"
                   : "&(" + pointer_text(walk_, parent) + ")->" + (left ? "lchild" : "rchild");
    }
    std::vector<step_variable> rek0(int node, std::size_t level) const
    {
        return {{"node", pointer_text(walk_, node)}, {"level", std::to_string(level)}};
    }
    static std::string top_of(const tree_step &s)
    {
        return s.stack.empty() ? "NULL" : offset_value(s.stack.front().offset);
    }

    // print_tree's variables: current and previous are declared in the loop
    // (previous in its body, before the pops), so after the longjmp neither
    // is in scope, and depth is indeterminate.
    void walk(tree_step &s)
    {
        const walk_step::kind_t kind = s.walk_kind;
        if (kind == walk_step::jump) {
            s.variables = {{"node", pointer_text(walk_, s.node)}, {"cells", top_of(s)}};
            jumped_top_ = top_of(s);
            return;
        }
        if (kind == walk_step::message || kind == walk_step::release) {
            s.variables = {{"top", jumped_top_}, {"depth", "", true}};
            return;
        }
        const bool popping = kind == walk_step::pop || kind == walk_step::empty_pop;
        if (popping)
            previous_ = current_;
        s.variables = {{"top", top_of(s)},
                       {"depth", std::to_string(s.depth)},
                       {"current", pointer_text(walk_, s.current)}};
        if (popping || s.climbing)
            s.variables.push_back({"previous", pointer_text(walk_, previous_)});
        current_ = s.current;
    }
};

// Whether s's first line runs right after before's lines (tree_step's
// follows), by what treeprint's code runs between them. The ones it runs
// nothing between: main's lines one after another; a print_tree_rek0 call
// returning to its caller's print_node (from the left son) or to its
// caller's end (from the right son), and the outermost to main; a node
// freed after its right son, and tree_free's return after the root; the
// longjmp landing at the setjmp, the message and list_free's releases. Every
// other step has a test run before it: the while before each of tree_put's
// comparisons and its store, print_tree_rek's and print_tree_rek0's ifs,
// tree_free's if in each call, main's for, the walk's loop and ifs and
// push_or_abandon's if; or another line, as main's call of zarad enters
// zarad before create_node, or list_free's return in print_tree.
bool runs_next(const tree_step &before, const tree_step &s, const traced_walk &walk)
{
    const tree_line from = before.lines.front();
    const tree_line to = s.lines.front();
    switch (s.kind) {
    case tree_step_kind::main_empty_line:
        return from == rek_empty;
    case tree_step_kind::listing:
        return from == main_first_separator;
    case tree_step_kind::main_separator:
        // After the listing's last return; after the walk its loop's test
        // or list_free's return runs first.
        return to == main_second_separator && before.kind == tree_step_kind::rek0_return;
    case tree_step_kind::walk_call:
        return from == main_second_separator;
    case tree_step_kind::release:
        return from == main_third_separator;
    case tree_step_kind::end:
        return before.kind == tree_step_kind::released;
    case tree_step_kind::rek0_line:
    case tree_step_kind::rek0_return:
        return before.kind == tree_step_kind::rek0_return;
    case tree_step_kind::node_freed:
        return before.kind == tree_step_kind::node_freed &&
               walk.nodes[static_cast<std::size_t>(s.node)].right == before.node;
    case tree_step_kind::released:
        return before.kind == tree_step_kind::node_freed;
    case tree_step_kind::walk:
        return (s.walk_kind == walk_step::message && before.walk_kind == walk_step::jump) ||
               (s.walk_kind == walk_step::release &&
                (before.walk_kind == walk_step::message || before.walk_kind == walk_step::release));
    default:
        return false;
    }
}

} // namespace

std::vector<tree_step> tree_steps(const recording &r, const traced_walk &walk)
{
    std::vector<tree_step> steps = run_reader(r, walk).steps();
    variables_reader(walk).fill(steps);
    for (std::size_t i = 1; i < steps.size(); ++i)
        steps[i].follows = runs_next(steps[i - 1], steps[i], walk);
    return steps;
}
