// tree_page [--refuse-push=N|last] [--json] [KEY...] >tree.html
// Writes a page that steps a learner through treeprint's tree as the real
// code builds and lists it: the insertions one by one, then print_tree's
// walk with its current node, its stack of heap cells and the lines written,
// each step beside the lines of print_tree's source that made it. The keys
// are the arguments, or with none the eleven that treeprint draws. With
// --refuse-push the walk's N-th push (or its last) is refused, and the page
// shows the failure path. --json writes the trace the page is made of.

#include "explain/walk.h"
#include "pages/page_writer.h"
#include "pages/tree_assets.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::size_t most_keys = 40; // wider trees no longer fit a screen legibly

std::string key_text(const traced_walk &walk, int node)
{
    return node < 0 ? "?" : std::to_string(walk.nodes[static_cast<std::size_t>(node)].key);
}

// The nodes passed on the way to node, from the root, with the comparisons
// that led there (derived from the finished tree: a node never moves).
std::vector<int> path_to(const traced_walk &walk, int node)
{
    std::vector<int> path;
    const std::int32_t key = walk.nodes[static_cast<std::size_t>(node)].key;
    for (int at = walk.root; at >= 0 && at != node;) {
        path.push_back(at);
        const traced_node &n = walk.nodes[static_cast<std::size_t>(at)];
        at = key < n.key ? n.left : n.right;
    }
    return path;
}

using caption = page_caption;

caption insertion_caption(const traced_walk &walk, int node)
{
    const std::string key = key_text(walk, node);
    caption c{"zarad(&bvs, " + key + "): ", "zarad(&bvs, " + key + "): "};
    const std::vector<int> path = path_to(walk, node);
    if (path.empty()) {
        c.en += "the tree is empty, so the new node becomes the root.";
        c.cs += "strom je prázdný, nový uzel se stává kořenem.";
        return c;
    }
    for (int at : path) {
        const traced_node &n = walk.nodes[static_cast<std::size_t>(at)];
        const bool left = walk.nodes[static_cast<std::size_t>(node)].key < n.key;
        const std::string comparison = key + (left ? " < " : " ≥ ") + std::to_string(n.key);
        c.en += comparison + (left ? ": left; " : ": right; ");
        c.cs += comparison + (left ? ": doleva; " : ": doprava; ");
    }
    const std::string depth = std::to_string(path.size());
    c.en += "a new leaf at depth " + depth + ".";
    c.cs += "nový list v hloubce " + depth + ".";
    return c;
}

caption recursive_caption(const std::string &key, std::size_t depth)
{
    const std::string level = std::to_string(depth);
    const std::string call = "print_tree_rek0(" + key + ", " + level + ")";
    return {call + " writes its line: " + level + " calls above it, " + level +
                " levels of indentation.",
            call + " vypíše svůj řádek: " + level + " volání nad ním, " + level +
                " úrovní odsazení."};
}

caption walk_caption(const traced_walk &walk, const walk_step &s, bool climbing)
{
    const std::string key = key_text(walk, s.node);
    const std::string current = key_text(walk, s.current);
    switch (s.kind) {
    case walk_step::line:
        return climbing
                   ? caption{"line " + key + ": its left subtree is done, so its key is written.",
                             "řádek " + key + ": levý podstrom je hotov, klíč se vypíše."}
                   : caption{"line " + key + ": it has no left child, so its key is written.",
                             "řádek " + key + ": nemá levého potomka, klíč se vypíše."};
    case walk_step::push:
        return walk.nodes[static_cast<std::size_t>(s.node)].left == s.current
                   ? caption{"push " + key + ": down to its left child " + current + ".",
                             "push " + key + ": dolů k levému potomkovi " + current + "."}
                   : caption{"push " + key + ": down to its right child " + current + ".",
                             "push " + key + ": dolů k pravému potomkovi " + current + "."};
    case walk_step::pop:
        return s.came_from == 0 ? caption{"pop " + key + ": back up from its left subtree.",
                                          "pop " + key + ": zpět nahoru z levého podstromu."}
                                : caption{"pop " + key + ": back up from its right subtree.",
                                          "pop " + key + ": zpět nahoru z pravého podstromu."};
    case walk_step::empty_pop:
        return {"pop: the stack is empty, so the walk ends.",
                "pop: zásobník je prázdný, průchod končí."};
    case walk_step::refused:
        return {"The push of " + key + " finds no memory: longjmp goes back to the setjmp.",
                "Pro push " + key + " chybí paměť: longjmp se vrací k setjmp."};
    case walk_step::message:
        return {"The message goes to standard output, after the lines written.",
                "Zpráva jde na standardní výstup, za vypsané řádky."};
    case walk_step::release:
        return {"list_free releases the cell of " + key + ".",
                "list_free uvolní buňku s " + key + "."};
    }
    return {};
}

// The lines of print_tree's source in tree/stack.cpp, and where each kind
// of step is made: the n-th line inside print_tree that holds a text.
struct source_map {
    std::vector<std::string> lines; // print_tree, from its first line to its last
    std::size_t first = 0;          // its first line's number in the file, from 1

    int find(const char *text, int nth) const
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos && nth-- == 0)
                return static_cast<int>(i);
        return -1;
    }
};

source_map print_tree_source()
{
    source_map map;
    const std::string file(stack_source, stack_source_size);
    std::size_t number = 1;
    bool inside = false;
    for (std::size_t at = 0; at < file.size(); ++number) {
        std::size_t end = file.find('\n', at);
        if (end == std::string::npos)
            end = file.size();
        const std::string line = file.substr(at, end - at);
        at = end + 1;
        if (line.rfind("void print_tree(", 0) == 0) {
            inside = true;
            map.first = number;
        }
        if (inside)
            map.lines.push_back(line);
        if (inside && line == "}")
            break;
    }
    return map;
}

std::vector<int> source_of(const source_map &src, const walk_step &s, bool climbing,
                           bool after_line)
{
    const auto both = [&src](const char *a, int na, const char *b, int nb) {
        return std::vector<int>{src.find(a, na), src.find(b, nb)};
    };
    switch (s.kind) {
    case walk_step::line:
        return {src.find("print_node(current, depth);", climbing ? 1 : 0)};
    case walk_step::push:
        if (climbing)
            return both("push_or_abandon(", 2, "current = current->rchild;", 1);
        if (after_line)
            return both("push_or_abandon(", 1, "current = current->rchild;", 0);
        return both("push_or_abandon(", 0, "current = current->lchild;", 0);
    case walk_step::refused: // the push that failed, and where longjmp lands
        return both("push_or_abandon(",
                    climbing     ? 2
                    : after_line ? 1
                                 : 0,
                    "if (setjmp(recovery) != 0)", 0);
    case walk_step::pop:
        return {src.find("pop_from(&top, &current, &depth);", 0)};
    case walk_step::empty_pop:
        return both("pop_from(&top, &current, &depth);", 0, "while (current != nullptr) {", 0);
    case walk_step::message:
        return {src.find("std::fputs(", 0)};
    case walk_step::release:
        return {src.find("list_free(top);", 0)};
    }
    return {};
}

void write_trace(json_writer &out, const traced_walk &walk, long refuse_push, const source_map &src,
                 std::vector<page_caption> &captions)
{
    out.open_object();
    out.key("keys").open_array();
    for (const traced_node &n : walk.nodes)
        out.number(n.key);
    out.close();
    out.key("refusedPush").number(refuse_push);
    out.key("root").number(walk.root);
    out.key("nodes").open_array();
    for (const traced_node &n : walk.nodes) {
        out.open_object();
        out.key("key").number(n.key);
        out.key("offset").number(n.offset);
        out.key("left").number(n.left);
        out.key("right").number(n.right);
        out.close();
    }
    out.close();
    out.key("sourceFirstLine").number(static_cast<long>(src.first));
    out.key("source").open_array();
    for (const std::string &line : src.lines)
        out.string(line);
    out.close();

    out.key("steps").open_array();
    for (std::size_t i = 0; i < walk.nodes.size(); ++i) {
        const int node = static_cast<int>(i);
        const caption c = insertion_caption(walk, node);
        out.open_object();
        out.key("kind").string("insert");
        out.key("node").number(node);
        out.key("path").open_array();
        for (int at : path_to(walk, node))
            out.number(at);
        out.close();
        out.key("en").string(c.en);
        out.key("cs").string(c.cs);
        out.close();
        captions.push_back(c);
    }
    // The recursive listing: each line with the calls that are open as it is
    // written (derived: the path from the root, one call a level).
    std::vector<std::string> recursive_lines;
    {
        std::vector<int> in_order;
        std::vector<int> pending;
        for (int at = walk.root; at >= 0 || !pending.empty();) {
            for (; at >= 0; at = walk.nodes[static_cast<std::size_t>(at)].left)
                pending.push_back(at);
            at = pending.back();
            pending.pop_back();
            in_order.push_back(at);
            at = walk.nodes[static_cast<std::size_t>(at)].right;
        }
        std::size_t start = 0;
        for (std::size_t end; (end = walk.recursive_output.find('\n', start)) != std::string::npos;
             start = end + 1)
            recursive_lines.push_back(
                utf8_of_kamenicky(walk.recursive_output.substr(start, end - start)));
        for (std::size_t i = 0; i < in_order.size() && i < recursive_lines.size(); ++i) {
            const int node = in_order[i];
            std::vector<int> frames = path_to(walk, node);
            frames.push_back(node);
            const caption c = recursive_caption(key_text(walk, node), frames.size() - 1);
            out.open_object();
            out.key("kind").string("recursive");
            out.key("node").number(node);
            out.key("lines").number(static_cast<long>(i + 1));
            out.key("frames").open_array();
            for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
                out.number(*frame);
            out.close();
            out.key("en").string(c.en);
            out.key("cs").string(c.cs);
            out.close();
            captions.push_back(c);
        }
    }
    static const char *const kinds[] = {"line",    "push",    "pop",    "emptyPop",
                                        "refused", "message", "release"};
    std::vector<std::string> lines;
    long counter = 0; // print_tree's depth counter; the failure path leaves it as it was
    for (std::size_t i = 0; i < walk.steps.size(); ++i) {
        const walk_step &s = walk.steps[i];
        const walk_step *before = i > 0 ? &walk.steps[i - 1] : nullptr;
        // A line right after a pop is the climb's; so is the push (or the
        // refused push) right after such a line.
        const bool pushing = s.kind == walk_step::push || s.kind == walk_step::refused;
        const bool climbing =
            before != nullptr && ((s.kind == walk_step::line && before->kind == walk_step::pop) ||
                                  (pushing && before->kind == walk_step::line && i > 1 &&
                                   walk.steps[i - 2].kind == walk_step::pop));
        const bool after_line = before != nullptr && before->kind == walk_step::line;
        if (s.kind == walk_step::line || s.kind == walk_step::message)
            lines.push_back(utf8_of_kamenicky(s.text));
        const caption c = walk_caption(walk, s, climbing);
        out.open_object();
        out.key("kind").string(kinds[s.kind]);
        out.key("node").number(s.node);
        out.key("cell").number(s.cell);
        out.key("current").number(s.current);
        out.key("cameFrom").number(s.came_from);
        if (s.kind == walk_step::empty_pop)
            counter = -1;
        else if (s.kind != walk_step::message && s.kind != walk_step::release)
            counter = static_cast<long>(s.stack.size());
        out.key("depth").number(counter);
        out.key("lines").number(static_cast<long>(lines.size()));
        out.key("stack").open_array();
        for (const traced_cell &cell : s.stack) {
            out.open_object();
            out.key("offset").number(cell.offset);
            out.key("node").number(cell.node);
            out.close();
        }
        out.close();
        out.key("source").open_array();
        for (int line : source_of(src, s, climbing, after_line))
            out.number(line);
        out.close();
        out.key("en").string(c.en);
        out.key("cs").string(c.cs);
        out.close();
        captions.push_back(c);
    }
    out.close();
    out.key("output").open_array();
    for (const std::string &line : lines)
        out.string(line);
    out.close();
    out.key("recursiveOutput").open_array();
    for (const std::string &line : recursive_lines)
        out.string(line);
    out.close();
    out.close();
}

} // namespace

int main(int argc, char **argv)
{
    page_arguments args;
    if (!read_arguments("tree_page", argc, argv, most_keys, {"--refuse-push", "a push"}, args))
        return 2;
    const std::vector<std::int32_t> keys = args.keys.empty() ? treeprint_keys() : args.keys;
    long refuse = args.refuse;
    if (args.refuse_last)
        refuse = static_cast<long>(keys.size()) - 1;
    if (args.refuse_last && refuse < 1) {
        std::fputs("tree_page: --refuse-push=last: a tree of one node makes no push\n", stderr);
        return 2;
    }
    const traced_walk walk = trace_walk(keys, refuse);
    if (!walk.fault.empty()) {
        std::fprintf(stderr, "tree_page: %s\n", walk.fault.c_str());
        return 1;
    }
    json_writer trace;
    std::vector<page_caption> captions;
    write_trace(trace, walk, refuse, print_tree_source(), captions);
    if (args.json)
        return write_whole("tree_page", trace.text() + "\n");

    const std::string title =
        refuse > 0 ? "treeprint: the walk runs out of memory" : "treeprint: the tree step by step";
    const page_parts parts{
        std::string(page_shell, page_shell_size), std::string(page_body, page_body_size),
        std::string(page_css, page_css_size),
        std::string(page_js, page_js_size) + std::string(page_script, page_script_size),
        trace.text()};
    return write_whole("tree_page", make_page(parts, title, captions));
}
