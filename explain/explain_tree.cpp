// explain_tree [FILE]: FILE (or standard input) holds a treeprint run's output.
// Explains a treeprint run of this platform: the keys in the order the
// program drew them, and the iterative walk line by line, with every push and
// pop of its stack and the stack's contents, top first, after each step. The
// keys are checked to give the tree read back from the listing with zarad;
// the walk is the real print_tree's over the tree they give, recorded as it
// runs (explain/walk.h).

#include "explain/listing.h"
#include "explain/walk.h"
#include "tree/tree.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every node of the subtree at node in order: its key and its depth.
void in_order(const tree_node *node, int depth, std::vector<std::pair<std::int32_t, int>> &lines)
{
    if (node->lchild != nullptr)
        in_order(node->lchild, depth + 1, lines);
    lines.emplace_back(node->key, depth);
    if (node->rchild != nullptr)
        in_order(node->rchild, depth + 1, lines);
}

// Whether inserting keys with the tree's own zarad gives the tree of nodes.
bool gives_tree(const std::vector<std::int32_t> &keys, const std::vector<listed_node> &nodes)
{
    tree_node *root = nullptr;
    bool built = true;
    for (std::int32_t key : keys)
        built = built && zarad(&root, key) == 1;
    std::vector<std::pair<std::int32_t, int>> lines;
    if (built && root != nullptr)
        in_order(root, 0, lines);
    tree_free(root);
    if (!built || lines.size() != nodes.size())
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (lines[i] != std::make_pair(nodes[i].key, nodes[i].depth))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const reading<std::vector<listed_node>> read = read_tree_listing(
        read_input("explain_tree",
                   "Explains a treeprint run of this platform from its output: the keys in the "
                   "order drawn,\nand the iterative listing line by line with its stack.",
                   argc, argv));
    if (!read.fault.empty()) {
        std::fprintf(stderr, "explain_tree: %s\n", read.fault.c_str());
        return 1;
    }
    const std::vector<listed_node> &nodes = read.content;

    // Nothing is written before the input is known to be this platform's run.
    const std::vector<std::int32_t> keys = treeprint_keys();
    if (!gives_tree(keys, nodes)) {
        std::fputs("explain_tree: these keys do not give the listing read\n", stderr);
        return 1;
    }
    const traced_walk walk = trace_walk(keys, 0);
    if (!walk.fault.empty()) {
        std::fprintf(stderr, "explain_tree: %s\n", walk.fault.c_str());
        return 1;
    }
    std::puts("== treeprint: the keys in the order it drew them");
    for (std::size_t i = 0; i < keys.size(); ++i)
        std::printf("%s%" PRId32, i == 0 ? "" : " ", keys[i]);
    std::puts("");

    std::size_t width = 8;
    for (const listed_node &node : nodes) {
        const std::size_t length =
            2 * static_cast<std::size_t>(node.depth) + std::to_string(node.key).size() + 3;
        width = length > width ? length : width;
    }
    std::puts("");
    const auto key_of = [&walk](int node) {
        return std::to_string(walk.nodes[static_cast<std::size_t>(node)].key);
    };
    std::puts("== treeprint: the iterative listing line by line, with its stack");
    std::printf("%-*s%-10s%s\n", static_cast<int>(width), "line", "step", "stack, top first");
    for (const walk_step &s : walk.steps) {
        std::string line;
        std::string action;
        if (s.kind == walk_step::line)
            line = s.text;
        else if (s.kind == walk_step::push)
            action = "push " + key_of(s.node);
        else if (s.kind == walk_step::pop)
            action = "pop " + key_of(s.node);
        else if (s.kind == walk_step::empty_pop)
            action = "pop";
        std::string stack;
        for (const traced_cell &cell : s.stack)
            stack += (stack.empty() ? "" : " ") + key_of(cell.node);
        std::printf("%-*s%-10s%s\n", static_cast<int>(width), line.c_str(), action.c_str(),
                    stack.empty() ? "(empty)" : stack.c_str());
    }
    return output_status("explain_tree");
}
