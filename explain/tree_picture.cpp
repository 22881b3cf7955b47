// tree_picture [FILE] >tree.svg: FILE (or standard input) holds a treeprint run's output.
// Draws the tree that a treeprint run lists: every node a circle with its
// key, placed across by its line in the listing and down by its depth, so the
// picture is the listing with its rows and columns exchanged. A left child
// stands left of its parent and a right child right of it; equal keys are two
// circles.

#include "explain/listing.h"

#include <cinttypes>
#include <cstdio>

namespace {

const int step_x = 44;
const int step_y = 64;
const int radius = 17;
const int margin_x = 30;
const int top = 80;

int x_of(int line) { return margin_x + radius + line * step_x; }
int y_of(int depth) { return top + radius + depth * step_y; }

} // namespace

int main(int argc, char **argv)
{
    const reading<std::vector<listed_node>> read = read_tree_listing(
        read_input("tree_picture",
                   "Draws the tree that a treeprint run's output lists, as SVG on standard output.",
                   argc, argv));
    if (!read.fault.empty()) {
        std::fprintf(stderr, "tree_picture: %s\n", read.fault.c_str());
        return 1;
    }
    const std::vector<listed_node> &nodes = read.content;
    int deepest = 0;
    for (const listed_node &node : nodes)
        deepest = node.depth > deepest ? node.depth : deepest;
    const int width = 2 * margin_x + 2 * radius + (static_cast<int>(nodes.size()) - 1) * step_x;
    const int height = y_of(deepest) + radius + 24;

    std::printf("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, sans-serif\">\n",
                width, height, width, height);
    std::printf("<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", width, height);
    std::printf("<text x=\"%d\" y=\"28\" font-size=\"16\" font-weight=\"bold\">"
                "The tree of treeprint's run</text>\n",
                margin_x);
    std::printf("<text x=\"%d\" y=\"50\" font-size=\"12\" fill=\"#444\">"
                "across: the order of the listing; down: the depth, its indentation</text>\n",
                margin_x);
    for (const listed_node &node : nodes) {
        if (node.parent < 0)
            continue;
        const int line = static_cast<int>(&node - nodes.data());
        std::printf("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#555\" "
                    "stroke-width=\"2\"/>\n",
                    x_of(node.parent), y_of(nodes[node.parent].depth), x_of(line),
                    y_of(node.depth));
    }
    for (std::size_t line = 0; line < nodes.size(); ++line) {
        const int x = x_of(static_cast<int>(line));
        const int y = y_of(nodes[line].depth);
        std::printf("<circle cx=\"%d\" cy=\"%d\" r=\"%d\" fill=\"#e8f0fe\" stroke=\"#1a4d99\" "
                    "stroke-width=\"2\"/>\n",
                    x, y, radius);
        std::printf("<text x=\"%d\" y=\"%d\" font-size=\"14\" text-anchor=\"middle\">%" PRId32
                    "</text>\n",
                    x, y + 5, nodes[line].key);
    }
    std::puts("</svg>");
    return output_status("tree_picture");
}
