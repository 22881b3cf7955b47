// explain_tree [FILE]: FILE (or standard input) holds a treeprint run's output.
// Explains a treeprint run of this platform: the keys in the order the
// program drew them, and the iterative walk line by line, with every push and
// pop of its stack and the stack's contents, top first, after each step. The
// walk is the iterative listing's, replayed on the tree read back from the
// recursive listing; the keys are checked to give that tree with zarad.

#include "explain/listing.h"
#include "tree/tree.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The keys treeprint draws: the unseeded rand starts the sequence of srand(1).
std::vector<std::int32_t> drawn_keys()
{
    std::srand(1);
    std::vector<std::int32_t> keys;
    for (int i = 0; i <= 10; i++)
        keys.push_back(std::rand() % 50);
    return keys;
}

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

struct step {
    enum { line, push, pop } kind;
    int node; // -1 for the pop of the empty stack
    std::vector<int> stack;
};

// The steps of the iterative listing on the tree read back from nodes.
std::vector<step> walk(const std::vector<listed_node> &nodes)
{
    const int count = static_cast<int>(nodes.size());
    std::vector<int> left(count, -1);
    std::vector<int> right(count, -1);
    int root = -1;
    for (int i = 0; i < count; ++i) {
        if (nodes[i].parent < 0)
            root = i;
        else
            (nodes[i].left ? left : right)[nodes[i].parent] = i;
    }

    std::vector<step> steps;
    std::vector<int> stack;
    auto record = [&](auto kind, int node) { steps.push_back({kind, node, stack}); };
    auto push = [&](int node) {
        stack.push_back(node);
        record(step::push, node);
    };
    auto pop = [&] {
        const int node = stack.empty() ? -1 : stack.back();
        if (!stack.empty())
            stack.pop_back();
        record(step::pop, node);
        return node;
    };

    int current = root;
    while (current >= 0) {
        if (left[current] >= 0) {
            push(current);
            current = left[current];
            continue;
        }
        record(step::line, current);
        if (right[current] >= 0) {
            push(current);
            current = right[current];
            continue;
        }
        int previous;
        do {
            previous = current;
            current = pop();
            if (current >= 0 && left[current] == previous)
                record(step::line, current);
        } while (current >= 0 &&
                 (right[current] == previous || (right[current] < 0 && left[current] == previous)));
        if (current >= 0 && left[current] == previous && right[current] >= 0) {
            push(current);
            current = right[current];
        }
    }
    return steps;
}

std::string key_of(const std::vector<listed_node> &nodes, int node)
{
    return std::to_string(nodes[static_cast<std::size_t>(node)].key);
}

} // namespace

int main(int argc, char **argv)
{
    const reading<std::vector<listed_node>> read =
        read_tree_listing(read_input("explain_tree", argc, argv));
    if (!read.fault.empty()) {
        std::fprintf(stderr, "explain_tree: %s\n", read.fault.c_str());
        return 1;
    }
    const std::vector<listed_node> &nodes = read.content;

    const std::vector<std::int32_t> keys = drawn_keys();
    std::puts("== treeprint: the keys in the order it drew them");
    for (std::size_t i = 0; i < keys.size(); ++i)
        std::printf("%s%" PRId32, i == 0 ? "" : " ", keys[i]);
    std::puts("");
    if (!gives_tree(keys, nodes)) {
        std::fputs("explain_tree: these keys do not give the listing read\n", stderr);
        return 1;
    }

    std::size_t width = 8;
    for (const listed_node &node : nodes) {
        const std::size_t length =
            2 * static_cast<std::size_t>(node.depth) + std::to_string(node.key).size() + 3;
        width = length > width ? length : width;
    }
    std::puts("");
    std::puts("== treeprint: the iterative listing line by line, with its stack");
    std::printf("%-*s%-10s%s\n", static_cast<int>(width), "line", "step", "stack, top first");
    for (const step &s : walk(nodes)) {
        std::string line;
        std::string action;
        if (s.kind == step::line)
            line = std::string(2 * static_cast<std::size_t>(nodes[s.node].depth), ' ') +
                   key_of(nodes, s.node);
        else if (s.kind == step::push)
            action = "push " + key_of(nodes, s.node);
        else
            action = s.node < 0 ? "pop" : "pop " + key_of(nodes, s.node);
        std::string stack;
        for (auto cell = s.stack.rbegin(); cell != s.stack.rend(); ++cell)
            stack += (stack.empty() ? "" : " ") + key_of(nodes, *cell);
        std::printf("%-*s%-10s%s\n", static_cast<int>(width), line.c_str(), action.c_str(),
                    stack.empty() ? "(empty)" : stack.c_str());
    }
    return 0;
}
