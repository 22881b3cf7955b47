// tree_page [--recording=FILE | [--refuse-push=N|last] [KEY...]] [--module=FILE] [--json]
//           >tree.html
// Writes a page that steps a learner through a run of treeprint as the real
// code makes it: main's lines, every insertion (the node allocated, the
// comparisons, the store that links it), the recursive listing call by
// call, print_tree's walk with its current node, its stack of heap cells
// and the lines written, and the release, each step beside the source line
// of the function that runs. The run is the recording FILE of
// treeprint_recorded (treeprint's own run), or the tree's modules run here
// over the keys given (with none, the eleven treeprint draws); with
// --refuse-push the walk's N-th push (or its last) is refused, and the page
// shows the failure path. --module=FILE puts the pages' module (pages/live)
// into the page, which then runs keys typed into it through the same code.
// --json writes the trace the page is made of.

#include "explain/walk.h"
#include "pages/page_tool.h"
#include "pages/page_writer.h"
#include "pages/tree_assets.h"
#include "record/tree_lines.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tree_code;

const page_tool tool = {
    "tree_page",
    "usage: tree_page [--recording=FILE | [--refuse-push=N|last] [KEY...]] [--module=FILE]\n"
    "                 [--json] >tree.html\n"
    "Writes a page that steps through a run of treeprint in a browser.\n"
    "  --recording=FILE  the run recorded by treeprint_recorded (RECORDING=FILE)\n"
    "  KEY...            the keys to insert, at most 40 (none: treeprint's own)\n"
    "  --refuse-push=N   refuse the walk's N-th push (last: its last one)\n"
    "  --module=FILE     put the pages' module (page_module.js) into the page, which\n"
    "                    then takes keys typed into it\n"
    "  --json            write the trace the page is made of instead\n"
    "  --help            write this text\n",
    "--refuse-push",
    "a push",
    1,
    40, // wider trees no longer fit a screen legibly
    "treeprint",
};

using caption = page_caption;

// English and Czech counts: 1 level, 2 levels; 1 úroveň, 2–4 úrovně, 5 úrovní.
std::string levels_en(std::size_t n) { return std::to_string(n) + (n == 1 ? " level" : " levels"); }
std::string levels_cs(std::size_t n) { return czech_count(n, "úroveň", "úrovně", "úrovní"); }
std::string calls_en(std::size_t n)
{
    return n == 0
               ? "no unfinished call waits beneath it"
               : std::to_string(n) +
                     (n == 1 ? " unfinished call waits" : " unfinished calls wait") + " beneath it";
}
std::string calls_cs(std::size_t n)
{
    if (n == 0)
        return "pod ním nečeká žádné rozpracované volání";
    return std::string("pod ním ") + czech_form(n, "čeká ", "čekají ", "čeká ") +
           czech_count(n, "rozpracované volání", "rozpracovaná volání", "rozpracovaných volání");
}

std::string hex(long offset)
{
    char text[24];
    std::snprintf(text, sizeof text, "+0x%lx", static_cast<unsigned long>(offset));
    return text;
}

// One step of the page.
struct step {
    std::string phase; // start, insert, recursive, walk, end
    std::string kind;
    caption text;
    caption note; // what is derived rather than recorded; empty when nothing
    std::size_t written = 0;
    long event = -1; // the recording's event the step is made at
    int function = -1;
    std::vector<int> lines;
    int inserted = 0; // nodes linked into the tree
    int fresh = -1;   // the node being inserted
    bool linked = false;
    std::vector<int> path; // nodes compared so far
    int compared = -1;
    int current = -1;
    std::vector<int> open; // nodes whose print_tree_rek0 calls are open
    std::vector<traced_cell> stack;
    std::vector<std::string> frames; // innermost first
    long depth = 0;
    bool depth_shown = false;
    caption depth_note;
};

// The page's functions and the lines its steps highlight, each found once
// when the tool starts (record/tree_lines.h).
struct code {
    source_index index;
    int main_fn, rek_fn, rek0_fn, zarad_fn, create_fn, put_fn, free_fn, print_tree_fn;
    std::vector<int> line_of; // by tree_line

    code()
    {
        const std::string tree(tree_source, tree_source_size);
        const std::string stack(stack_source, stack_source_size);
        const std::string program(treeprint_source, treeprint_source_size);
        main_fn = index.add("tree/treeprint.cpp", program, "main");
        zarad_fn = index.add("tree/tree.cpp", tree, "zarad");
        create_fn = index.add("tree/tree.cpp", tree, "create_node");
        put_fn = index.add("tree/tree.cpp", tree, "tree_put");
        rek_fn = index.add("tree/tree.cpp", tree, "print_tree_rek");
        rek0_fn = index.add("tree/tree.cpp", tree, "print_tree_rek0");
        free_fn = index.add("tree/tree.cpp", tree, "tree_free");
        print_tree_fn = index.add("tree/stack.cpp", stack, "print_tree");
        // The table's order, by its names, is code_lines_test's to check.
        for (const code_line &line : tree_lines)
            line_of.push_back(index.line(function_named(line.function), line));
    }
    int function_named(const std::string &name) const
    {
        for (std::size_t i = 0; i < index.functions.size(); ++i)
            if (index.functions[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<int> at(tree_line line) const { return {line_of[static_cast<std::size_t>(line)]}; }
    std::vector<int> at(tree_line first, tree_line second) const
    {
        return {line_of[static_cast<std::size_t>(first)],
                line_of[static_cast<std::size_t>(second)]};
    }
};

std::string key_of(const traced_walk &walk, int node)
{
    return node < 0 ? "?" : std::to_string(walk.nodes[static_cast<std::size_t>(node)].key);
}

// A node named for the page: its key and its offset, which tell equal keys
// apart.
std::string node_name(const traced_walk &walk, int node)
{
    return key_of(walk, node) + " (" + hex(walk.nodes[static_cast<std::size_t>(node)].offset) + ")";
}

// One comparison of tree_put's loop: key against the node at, and the way
// it goes.
caption comparison_caption(const traced_walk &walk, std::int32_t key, int at, bool left)
{
    const std::string compared = std::to_string(key) + (left ? " < " : " ≥ ") + key_of(walk, at);
    const std::string node = node_name(walk, at);
    return left ? caption{"tree_put: " + compared + ", so to the left son of " + node + ".",
                          "tree_put: " + compared + ", tedy k levému synovi uzlu " + node + "."}
                : caption{"tree_put: " + compared + ", so to the right son of " + node + ".",
                          "tree_put: " + compared + ", tedy k pravému synovi uzlu " + node + "."};
}

caption walk_caption(const traced_walk &walk, const walk_step &s, bool climbing)
{
    const std::string key = key_of(walk, s.node);
    const std::string current = key_of(walk, s.current);
    switch (s.kind) {
    case walk_step::line:
        return climbing ? caption{"print_node writes " + key +
                                      ": its left subtree is done, so its line follows.",
                                  "print_node vypíše " + key +
                                      ": jeho levý podstrom je hotový, tak následuje jeho řádek."}
                        : caption{"print_node writes " + key + ": it has no left son.",
                                  "print_node vypíše " + key + ": nemá levého syna."};
    case walk_step::push:
        return walk.nodes[static_cast<std::size_t>(s.node)].left == s.current
                   ? caption{"push " + key + ", and down to its left son " + current + ".",
                             "push " + key + " a dolů k levému synovi " + current + "."}
                   : caption{"push " + key + ", and down to its right son " + current + ".",
                             "push " + key + " a dolů k pravému synovi " + current + "."};
    case walk_step::pop:
        return s.came_from == 0 ? caption{"pop " + key + ": back up from its left subtree.",
                                          "pop " + key + ": zpět nahoru z jeho levého podstromu."}
                                : caption{"pop " + key + ": back up from its right subtree.",
                                          "pop " + key + ": zpět nahoru z jeho pravého podstromu."};
    case walk_step::empty_pop:
        return {
            "pop: the stack is empty, current becomes NULL, and so the loop while (current != "
            "nullptr) ends the walk.",
            "pop: zásobník je prázdný, current je NULL, a tak cyklus while (current != nullptr) "
            "průchod ukončí."};
    case walk_step::refused:
        return {"The push of " + key +
                    " cannot allocate its cell: longjmp goes back to the setjmp.",
                "Při push " + key + " se nepodaří alokovat buňku: longjmp se vrací k setjmp."};
    case walk_step::message:
        return {"longjmp lands at the setjmp, which now returns 1: the message follows the lines "
                "already written, on standard output.",
                "longjmp skončí u setjmp, které teď vrátí 1: chybová zpráva se vypíše za již "
                "vypsané řádky, na standardní výstup."};
    case walk_step::release:
        return {"list_free releases the stack's cell holding node " + key + ".",
                "list_free uvolní buňku zásobníku s uzlem " + key + "."};
    }
    return {};
}

// The walk's steps with print_tree's lines that make each.
std::vector<int> walk_lines(const code &c, const walk_step &s, bool climbing, bool after_line)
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
        return c.at(climbing ? walk_climb_line : walk_line);
    case walk_step::push:
        return c.at(push, step);
    case walk_step::refused: // the push that failed
        return c.at(push);
    case walk_step::pop:
    case walk_step::empty_pop: // then the loop's condition, far above, ends it: the caption says so
        return c.at(walk_pop);
    case walk_step::message: // where longjmp lands, and what follows
        return c.at(walk_lands, walk_message);
    case walk_step::release:
        return c.at(walk_releases);
    }
    return {};
}

// The steps of a recorded run of treeprint.
class run_reader {
public:
    run_reader(const recording &r, const traced_walk &walk, const code &c)
        : r_(r), walk_(walk), c_(c)
    {
    }

    std::vector<step> steps()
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
    const code &c_;
    std::vector<step> steps_;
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

    step &add(const std::string &phase, const std::string &kind, caption text, int function,
              std::vector<int> lines)
    {
        step s;
        s.phase = phase;
        s.kind = kind;
        s.text = std::move(text);
        s.written = written_;
        s.event = static_cast<long>(event_);
        s.function = function;
        s.lines = std::move(lines);
        s.inserted = inserted_;
        s.fresh = fresh_;
        s.linked = linked_;
        s.path = path_;
        for (auto f = rek_.rbegin(); f != rek_.rend(); ++f) {
            s.open.push_back(f->node);
            s.frames.push_back("print_tree_rek0(" + key_of(walk_, f->node) + ", " +
                               std::to_string(f->level) + ")");
        }
        steps_.push_back(s);
        return steps_.back();
    }

    // The step's calls, innermost first: inner, the open print_tree_rek0
    // calls, outer, and main.
    static void frames_of(step &s, const std::vector<std::string> &inner,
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
        const bool rule = text.find("---") != std::string::npos;
        static const tree_line separators[] = {main_first_separator, main_second_separator,
                                               main_third_separator};
        step &s = rule ? add("start", "main",
                             {"main writes a separator line.", "main vypíše oddělovací čáru."},
                             c_.main_fn, c_.at(separators[separators_ < 2 ? separators_ : 2]))
                       : add("start", "main",
                             {"main writes an empty line.", "main vypíše prázdný řádek."},
                             c_.main_fn, c_.at(main_empty_line));
        separators_ += rule ? 1 : 0;
        frames_of(s, {});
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
                node_released();
            return;
        case recorded_event::end:
            ended();
            return;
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
        else if (name == "tree_free" && from_main)
            release_called();
    }

    // A return of a recorded function, depth the calls running before it.
    void returned(const std::string &name, std::size_t depth)
    {
        if (name == "print_tree_rek" && rek_calls_ == 1)
            empty_listed();
        else if (name == "zarad")
            insertion_returned();
        else if (name == "print_node" && !rek_.empty())
            rek_line();
        else if (name == "print_tree_rek0" && !rek_.empty())
            rek0_returned();
        else if (name == "tree_free" && depth == 1)
            tree_released();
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
        step &s =
            add(rek_calls_ == 0 ? "start" : "recursive", "call",
                rek_calls_ == 0 ? caption{"main lists the still empty tree: print_tree_rek(bvs).",
                                          "main vypíše dosud prázdný strom: print_tree_rek(bvs)."}
                                : caption{"main lists the tree recursively: print_tree_rek(bvs).",
                                          "main vypíše strom rekurzivně: print_tree_rek(bvs)."},
                c_.main_fn, c_.at(rek_calls_ == 0 ? main_lists_empty : main_lists_recursively));
        ++rek_calls_;
        frames_of(s, {"print_tree_rek(bvs)"});
    }

    // print_tree_rek returns from the empty tree: its line is written.
    void empty_listed()
    {
        step &s = add("start", "line",
                      {"bvs is NULL, so print_tree_rek writes \"(prázdný strom)\".",
                       "bvs je NULL, a tak print_tree_rek vypíše „(prázdný strom)“."},
                      c_.rek_fn, c_.at(rek_empty));
        frames_of(s, {"print_tree_rek(bvs)"});
    }

    // main calls zarad: an insertion begins.
    void insertion_called()
    {
        fresh_ = -1; // no node until create_node allocates it
        linked_ = false;
        path_.clear();
        const std::string key = key_of(walk_, inserted_);
        step &s = add("insert", "call",
                      {"main inserts " + key + ": zarad(&bvs, " + key + ").",
                       "main vloží " + key + ": zarad(&bvs, " + key + ")."},
                      c_.main_fn, c_.at(main_inserts));
        frames_of(s, {"zarad(&bvs, " + key + ")"});
    }

    // create_node allocates the new node.
    void node_allocated(const recorded_event &e)
    {
        fresh_ = node_at_.at(e.address);
        const std::string key = key_of(walk_, fresh_);
        step &s = add("insert", "allocate",
                      {"create_node allocates the node of " + key + " at " +
                           hex(walk_.nodes[static_cast<std::size_t>(fresh_)].offset) +
                           ", with both sons NULL.",
                       "create_node alokuje uzel " + key + " na " +
                           hex(walk_.nodes[static_cast<std::size_t>(fresh_)].offset) +
                           ", oba synové jsou NULL."},
                      c_.create_fn, c_.at(create_allocates));
        frames_of(s, {"create_node(&node, " + key + ", NULL, NULL)", "zarad(&bvs, " + key + ")"});
    }

    // tree_put is called: its comparisons on the way down.
    void comparisons()
    {
        // The comparisons on the way down: tree_put's loop makes no call,
        // so they are derived from the tree as it stands.
        const std::int32_t key = walk_.nodes[static_cast<std::size_t>(fresh_)].key;
        int at = inserted_ == 0 ? -1 : walk_.root;
        while (at >= 0 && at < inserted_) {
            const bool left = key < walk_.nodes[static_cast<std::size_t>(at)].key;
            const std::string k = std::to_string(key);
            step &s = add("insert", "compare", comparison_caption(walk_, key, at, left), c_.put_fn,
                          c_.at(put_compares));
            s.compared = at;
            s.note = {"Derived: the comparisons of tree_put's loop, from the tree as it stands.",
                      "Odvozeno: porovnání ve smyčce tree_put, ze stromu, jak právě stojí."};
            frames_of(s, {"tree_put(&bvs, " + k + ")", "zarad(&bvs, " + k + ")"});
            path_.push_back(at);
            const int next = child_of(at, left);
            at = next >= 0 && next < inserted_ ? next : -1;
        }
    }

    // A store links the new node into the tree.
    void node_linked(const recorded_event &e)
    {
        const std::string key = key_of(walk_, fresh_);
        const caption where = link_name(e);
        linked_ = true;
        ++inserted_;
        step &s = add("insert", "store",
                      {"*link = node: " + where.en + " now points to " + node_name(walk_, fresh_) +
                           ", a new leaf at depth " + std::to_string(path_.size()) + ".",
                       "*link = node: " + where.cs + " teď ukazuje na " + node_name(walk_, fresh_) +
                           ", nový list v hloubce " + std::to_string(path_.size()) + "."},
                      c_.put_fn, c_.at(put_links));
        frames_of(s, {"tree_put(&bvs, " + key + ")", "zarad(&bvs, " + key + ")"});
    }

    // zarad returns: the insertion is over.
    void insertion_returned()
    {
        fresh_ = -1;
        path_.clear();
    }

    // A call of print_tree_rek0: its node and level.
    void rek0_called()
    {
        int node = walk_.root;
        std::size_t level = 0;
        std::vector<int> lines = c_.at(rek_calls);
        int function = c_.rek_fn;
        if (!rek_.empty()) {
            const rek_frame &parent = rek_.back();
            node = child_of(parent.node, !parent.written);
            level = parent.level + 1;
            function = c_.rek0_fn;
            lines = c_.at(parent.written ? rek0_right : rek0_left);
        }
        const std::string call =
            "print_tree_rek0(" + key_of(walk_, node) + ", " + std::to_string(level) + ")";
        rek_.push_back({node, level, false});
        step &s = add("recursive", "call", {"call " + call + ".", "volání " + call + "."}, function,
                      lines);
        s.current = node;
        s.note = {"Derived: the calls' node and level, from the tree; the calls and returns are "
                  "recorded.",
                  "Odvozeno: uzel a úroveň volání, ze stromu; volání a návraty jsou zaznamenané."};
        frames_of(s, {}, {"print_tree_rek(bvs)"});
    }

    // print_node returns to print_tree_rek0: the line is written.
    void rek_line()
    {
        rek_frame &f = rek_.back();
        f.written = true;
        const std::size_t waiting = rek_.size() - 1;
        const std::string key = key_of(walk_, f.node);
        step &s = add("recursive", "line",
                      {"print_node writes " + key + " indented by " + levels_en(f.level) + "; " +
                           calls_en(waiting) + ".",
                       "print_node vypíše " + key + " odsazené o " + levels_cs(f.level) + "; " +
                           calls_cs(waiting) + "."},
                      c_.rek0_fn, c_.at(rek0_line));
        s.current = f.node;
        s.note = {"Derived: the calls' node and level, from the tree; the line is the one written.",
                  "Odvozeno: uzel a úroveň volání, ze stromu; řádek je ten vypsaný."};
        frames_of(s, {"print_node(" + key + ", " + std::to_string(f.level) + ")"},
                  {"print_tree_rek(bvs)"});
    }

    // print_tree_rek0 returns.
    void rek0_returned()
    {
        const rek_frame f = rek_.back();
        const std::string call =
            "print_tree_rek0(" + key_of(walk_, f.node) + ", " + std::to_string(f.level) + ")";
        step &s = add("recursive", "return",
                      rek_.size() == 1 ? caption{call + " returns: the listing is complete.",
                                                 call + " se vrací: výpis je úplný."}
                                       : caption{call + " returns to the call beneath it.",
                                                 call + " se vrací do volání pod ním."},
                      c_.rek0_fn, c_.at(rek0_return));
        s.current = f.node;
        s.note = {"Derived: the calls' node and level, from the tree; the return is recorded.",
                  "Odvozeno: uzel a úroveň volání, ze stromu; návrat je zaznamenaný."};
        frames_of(s, {}, {"print_tree_rek(bvs)"});
        rek_.pop_back();
    }

    // main calls tree_free.
    void release_called()
    {
        step &s = add("end", "call",
                      {"main releases the tree: tree_free(bvs) frees the left subtree, the right "
                       "subtree, then the node.",
                       "main uvolní strom: tree_free(bvs) uvolní levý podstrom, pravý podstrom "
                       "a pak uzel."},
                      c_.main_fn, c_.at(main_releases));
        frames_of(s, {"tree_free(bvs)"});
    }

    // A node released by tree_free.
    void node_released() { ++released_; }

    // tree_free returns to main: the tree is released.
    void tree_released()
    {
        inserted_ = 0;
        step &s =
            add("end", "return",
                released_ == 1
                    ? caption{"tree_free has released the tree's one node.",
                              "tree_free uvolnil jediný uzel stromu."}
                    : caption{"tree_free has released all " + std::to_string(released_) + " nodes.",
                              std::string("tree_free uvolnil ") +
                                  czech_form(released_, "", "všechny ", "všech ") +
                                  czech_count(released_, "uzel", "uzly", "uzlů") + "."},
                c_.free_fn, c_.at(free_releases));
        frames_of(s, {});
    }

    // main returns.
    void ended()
    {
        const std::string status = std::to_string(r_.status);
        step &s = add("end", "end",
                      {"main returns " + status + ": the exit status is " + status + ".",
                       "main vrací " + status + ": návratový kód je " + status + "."},
                      c_.main_fn, c_.at(main_returns));
        s.frames.clear();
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

    // Where a store went: bvs, or a son's pointer of a node.
    caption link_name(const recorded_event &e) const
    {
        if (e.address == r_.roots.at(0).address)
            return {"bvs", "bvs"};
        const int parent = node_at_.at(e.address);
        const bool left = pointer_of(e.bytes, offsetof(tree_node, lchild)) == address_of(fresh_);
        const std::string field = left ? "lchild" : "rchild";
        return {"the " + field + " of " + node_name(walk_, parent),
                field + " uzlu " + node_name(walk_, parent)};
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

    // What of walk step s is derived: where a pop came back from, or the
    // current node.
    caption walk_note(const walk_step &s) const
    {
        if (s.kind == walk_step::pop)
            return {std::string("Derived: where the walk came back from (") +
                        (s.came_from == 0 ? "the left" : "the right") +
                        " subtree), from the node just left; the pop is recorded.",
                    std::string("Odvozeno: odkud se průchod vrátil (z ") +
                        (s.came_from == 0 ? "levého" : "pravého") +
                        " podstromu), z právě opuštěného uzlu; pop je zaznamenaný."};
        if (s.current >= 0)
            return {"Derived: the current node " + key_of(walk_, s.current) +
                        ", from the tree and the steps before.",
                    "Odvozeno: aktuální uzel " + key_of(walk_, s.current) +
                        ", ze stromu a předchozích kroků."};
        return {};
    }

    // print_tree's depth after walk step s: the stack's height, -1 after a
    // pop from the empty stack, indeterminate after the longjmp.
    static void walk_depth(step &out, const walk_step &s, long &depth, bool &jumped)
    {
        if (s.kind == walk_step::refused)
            jumped = true;
        if (s.kind == walk_step::empty_pop) {
            depth = -1;
            out.depth_note = {"pop_node lowers depth also when the stack is empty: -1.",
                              "pop_node sníží depth i při prázdném zásobníku: -1."};
        } else if (!jumped || s.kind == walk_step::refused) {
            depth = static_cast<long>(s.stack.size());
        }
        out.depth = depth;
        out.depth_shown = !jumped || s.kind == walk_step::refused;
        if (!out.depth_shown)
            out.depth_note = {"not shown: after longjmp the value of depth, a local that changed "
                              "after setjmp and is not volatile, is indeterminate.",
                              "nezobrazena: po longjmp je hodnota depth neurčitá, je to lokální "
                              "proměnná změněná po setjmp a není volatile."};
    }

    void walk_phase()
    {
        step &call = add("walk", "call",
                         {"main lists the tree again, without recursion: print_tree(bvs).",
                          "main vypíše strom znovu, bez rekurze: print_tree(bvs)."},
                         c_.main_fn, c_.at(main_lists_iteratively));
        call.depth = 0;
        call.depth_shown = true;
        call.current = walk_.root;
        frames_of(call, {"print_tree(bvs)"});
        long depth = 0;
        bool jumped = false;
        for (std::size_t i = 0; i < walk_.steps.size(); ++i) {
            const walk_step &s = walk_.steps[i];
            const bool climbing = climbing_at(i);
            const bool after_line = i > 0 && walk_.steps[i - 1].kind == walk_step::line;
            static const char *const kinds[] = {"line",    "push",    "pop",    "emptyPop",
                                                "refused", "message", "release"};
            written_ = s.written;
            step &out = add("walk", kinds[s.kind], walk_caption(walk_, s, climbing),
                            c_.print_tree_fn, walk_lines(c_, s, climbing, after_line));
            out.event = s.event;
            out.current = s.current;
            out.stack = s.stack;
            out.note = walk_note(s);
            walk_depth(out, s, depth, jumped);
            frames_of(out, {"print_tree(bvs)"});
        }
        written_ = walk_.steps.empty() ? written_ : walk_.steps.back().written;
    }
};

void write_step(json_writer &out, const step &s)
{
    out.open_object();
    out.key("phase").string(s.phase);
    out.key("kind").string(s.kind);
    out.key("en").string(s.text.en);
    out.key("cs").string(s.text.cs);
    out.key("noteEn").string(s.note.en);
    out.key("noteCs").string(s.note.cs);
    out.key("written").number(static_cast<long>(s.written));
    out.key("event").number(s.event);
    out.key("function").number(s.function);
    out.key("lines").open_array();
    for (int line : s.lines)
        out.number(line);
    out.close();
    out.key("inserted").number(s.inserted);
    out.key("fresh").number(s.fresh);
    out.key("linked").boolean(s.linked);
    out.key("path").open_array();
    for (int node : s.path)
        out.number(node);
    out.close();
    out.key("compared").number(s.compared);
    out.key("current").number(s.current);
    out.key("open").open_array();
    for (int node : s.open)
        out.number(node);
    out.close();
    out.key("stack").open_array();
    for (const traced_cell &cell : s.stack) {
        out.open_object();
        out.key("offset").number(cell.offset);
        out.key("node").number(cell.node);
        out.close();
    }
    out.close();
    out.key("frames").open_array();
    for (const std::string &frame : s.frames)
        out.string(frame);
    out.close();
    out.key("depth");
    if (s.phase == "walk" && s.depth_shown)
        out.number(s.depth);
    else
        out.null();
    out.key("depthEn").string(s.depth_note.en);
    out.key("depthCs").string(s.depth_note.cs);
    out.close();
}

// The subtree at node as text, of the nodes linked so far: "5(3, 8)", a
// missing son as "–".
std::string tree_text(const traced_walk &walk, int node, int inserted)
{
    if (node < 0 || node >= inserted)
        return "–";
    const traced_node &n = walk.nodes[static_cast<std::size_t>(node)];
    const bool left = n.left >= 0 && n.left < inserted;
    const bool right = n.right >= 0 && n.right < inserted;
    std::string text = std::to_string(n.key);
    if (left || right)
        text += "(" + tree_text(walk, n.left, inserted) + ", " +
                tree_text(walk, n.right, inserted) + ")";
    return text;
}

// What a step shows, as text for a browser without script.
std::string shows_of(const traced_walk &walk, const step &s, const std::string &output)
{
    std::string text = "bvs: " + (s.inserted > 0 ? tree_text(walk, walk.root, s.inserted) : "NULL");
    if (s.fresh >= 0 && !s.linked)
        text += "; new node / nový uzel " + key_of(walk, s.fresh);
    text += "\n";
    if (!s.stack.empty()) {
        text += "stack / zásobník:";
        for (const traced_cell &cell : s.stack)
            text += " " + key_of(walk, cell.node);
        text += "\n";
    }
    if (!s.frames.empty()) {
        text += "calls / volání:";
        for (const std::string &frame : s.frames)
            text += " " + frame;
        text += "\n";
    }
    const std::string written = utf8_of_kamenicky(output.substr(0, s.written));
    if (!written.empty())
        text += "standard output / standardní výstup:\n" + written;
    return text;
}

// Counts the pushes a run over keys makes: the cells allocated.
long pushes_of(const recording &r)
{
    long pushes = 0;
    for (const recorded_event &e : r.events)
        if ((e.kind == recorded_event::allocation || e.kind == recorded_event::refusal) &&
            e.block_kind == record_cell)
            ++pushes;
    return pushes;
}

int fail(const std::string &why, int status) { return page_tool_fail(tool, why, status); }

// The run of a recording of treeprint's own run: read, checked, and its
// refused push.
int read_own_run(const page_arguments &args, recording &run, long &refuse)
{
    const std::string &file = args.recordings[0];
    std::string bytes;
    std::string error;
    if (!read_argument_file(args.recording_at[0], file, bytes))
        return fail("cannot read " + file, 1);
    if (!read_recording(bytes, run, &error))
        return fail(file + ": " + error, 1);
    if (run.program != "treeprint")
        return fail(file + ": a recording of " + run.program + ", not of treeprint", 1);
    if (!is_treeprint_run(run, tool.most_keys, &error))
        return fail(file + ": not a run of treeprint: " + error, 1);
    for (const recorded_event &e : run.events)
        if (e.kind == recorded_event::refusal)
            refuse = pushes_of(run);
    return 0;
}

// The run of the tree's modules over the keys given (none: treeprint's),
// with the push that --refuse-push names refused.
int run_keys(const page_arguments &args, recording &run, long &refuse)
{
    const std::vector<std::int32_t> keys = args.keys.empty() ? treeprint_keys() : args.keys;
    std::string error;
    refuse = args.refuse;
    if (refuse > 0 || args.refuse_last) {
        if (!record_tree_run(keys, 0, run, &error))
            return fail(error, 1);
        const long pushes = pushes_of(run);
        if (args.refuse_last)
            refuse = pushes;
        if (refuse < 1 || refuse > pushes)
            return refuse_past_last(tool, args.json,
                                    args.refuse_last ? "last" : std::to_string(refuse), pushes,
                                    "the walk of these keys makes " + std::to_string(pushes) +
                                        (pushes == 1 ? " push" : " pushes"));
    }
    if (!record_tree_run(keys, refuse, run, &error))
        return fail(error, 1);
    return 0;
}

// The trace of a run: the tool's facts, the tree, the code, the output and
// the steps.
std::string trace_of(const code &c, const recording &run, const traced_walk &walk,
                     const std::vector<step> &steps, const caption &title, bool own, long refuse)
{
    json_writer trace;
    trace.open_object();
    write_tool_facts(trace, tool);
    trace.key("program").string(own ? "treeprint" : "");
    trace.key("title").open_object();
    trace.key("en").string(title.en);
    trace.key("cs").string(title.cs);
    trace.close();
    trace.key("platform").string(platform_name());
    trace.key("pointer").number(static_cast<long>(sizeof(void *)));
    trace.key("keys").open_array();
    for (const traced_node &n : walk.nodes)
        trace.number(n.key);
    trace.close();
    trace.key("refusedPush").number(refuse);
    trace.key("root").number(walk.root);
    trace.key("nodes").open_array();
    for (const traced_node &n : walk.nodes) {
        trace.open_object();
        trace.key("key").number(n.key);
        trace.key("offset").number(n.offset);
        trace.key("left").number(n.left);
        trace.key("right").number(n.right);
        trace.close();
    }
    trace.close();
    trace.key("functions");
    write_sources(trace, c.index);
    trace.key("output").string(utf8_of_kamenicky(run.output));
    trace.key("status").number(run.status);
    trace.key("steps").open_array();
    for (const step &s : steps)
        write_step(trace, s);
    trace.close();
    trace.close();
    return trace.text();
}

int make_trace(const page_arguments &args, page_made &made)
{
    const code c; // every line the steps highlight, found before anything runs
    if (!c.index.fault.empty())
        return fail(c.index.fault, 1);
    recording run;
    const bool own = !args.recordings.empty(); // treeprint's own run
    long refuse = 0;
    const int status = own ? read_own_run(args, run, refuse) : run_keys(args, run, refuse);
    if (status != 0)
        return status;
    const traced_walk walk = walk_of(run);
    if (!walk.fault.empty())
        return fail((own ? args.recordings[0] + ": " : std::string()) + walk.fault, 1);
    run_reader reader(run, walk, c);
    const std::vector<step> steps = reader.steps();
    made.title = {std::string(own ? "treeprint" : "treeprint's modules") +
                      (refuse > 0 ? ": the walk runs out of memory" : ": the tree step by step"),
                  std::string(own ? "treeprint" : "moduly programu treeprint") +
                      (refuse > 0 ? ": průchodu dojde paměť" : ": strom krok za krokem")};
    made.trace = trace_of(c, run, walk, steps, made.title, own, refuse);
    if (!args.json) // what a page lists without script; the trace has no use for it
        for (const step &s : steps)
            made.steps.push_back({s.text, shows_of(walk, s, run.output)});
    return 0;
}

#ifdef __EMSCRIPTEN__
constexpr page_files (*files)() = nullptr; // the browser's build writes traces alone
#else
page_files files()
{
    return {std::string(page_shell, page_shell_size), std::string(page_body, page_body_size),
            std::string(page_css, page_css_size),
            std::string(page_js, page_js_size) + std::string(page_script, page_script_size),
            std::string(page_live, page_live_size)};
}
#endif

} // namespace

int main(int argc, char **argv) { return run_page_tool(tool, argc, argv, make_trace, files); }
