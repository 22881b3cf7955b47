// list_picture [FILE] >list.svg: FILE (or standard input) holds a list program's output.
// Draws the sorted list of a chainplace or chainsplice run as each of its
// lines shows it, one row a line: the empty list first, then the list after
// each insertion. A row is the head L, then every item as a box of its key
// and its link, an arrow from each link to the next item, and a crossed link
// for null (the empty list's L among them). The item that the insertion
// added is filled.

#include "explain/listing.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

const int head_x = 150;
const int item_w = 70;
const int key_w = 44;
const int box_h = 34;
const int gap = 34;
const int row_h = 64;
const int top = 76;

int item_x(std::size_t index)
{
    return head_x + box_h + gap + static_cast<int>(index) * (item_w + gap);
}

// The index of the item that makes after out of before: the first place where
// they differ (an equal key goes behind its equals, so the new one is the
// last of a run).
std::size_t added(const std::vector<std::int32_t> &before, const std::vector<std::int32_t> &after)
{
    std::size_t i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i])
        ++i;
    return i;
}

// An arrow from (x1, y) to x2 on the same height.
void arrow(int x1, int x2, int y)
{
    std::printf("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#333\" stroke-width=\"2\" "
                "marker-end=\"url(#head)\"/>\n",
                x1, y, x2 - 2, y);
}

void row(int y, const std::vector<std::int32_t> &keys, std::size_t fresh)
{
    const int middle = y + box_h / 2;
    std::printf("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"white\" "
                "stroke=\"#333\" stroke-width=\"2\"/>\n",
                head_x, y, box_h, box_h);
    std::printf("<text x=\"%d\" y=\"%d\" font-size=\"15\" font-weight=\"bold\" "
                "text-anchor=\"end\">L</text>\n",
                head_x - 8, middle + 4);
    if (keys.empty()) {
        std::printf("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#333\" "
                    "stroke-width=\"2\"/>\n",
                    head_x, y + box_h, head_x + box_h, y);
        return;
    }
    std::printf("<circle cx=\"%d\" cy=\"%d\" r=\"4\" fill=\"#333\"/>\n", head_x + box_h / 2,
                middle);
    arrow(head_x + box_h / 2, item_x(0), middle);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int x = item_x(i);
        std::printf("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" "
                    "stroke=\"#333\" stroke-width=\"2\"/>\n",
                    x, y, item_w, box_h, i == fresh ? "#ffd166" : "white");
        std::printf("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#333\" "
                    "stroke-width=\"2\"/>\n",
                    x + key_w, y, x + key_w, y + box_h);
        std::printf("<text x=\"%d\" y=\"%d\" font-size=\"15\" text-anchor=\"middle\">%" PRId32
                    "</text>\n",
                    x + key_w / 2, middle + 5, keys[i]);
        const int link_x = x + key_w + (item_w - key_w) / 2;
        if (i + 1 < keys.size()) {
            std::printf("<circle cx=\"%d\" cy=\"%d\" r=\"4\" fill=\"#333\"/>\n", link_x, middle);
            arrow(link_x, item_x(i + 1), middle);
        } else {
            std::printf("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#333\" "
                        "stroke-width=\"2\"/>\n",
                        x + key_w, y + box_h, x + item_w, y);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const reading<std::vector<std::vector<std::int32_t>>> read = read_list_lines(read_input(
        "list_picture",
        "Draws the sorted list after each insertion of a chainplace or chainsplice run,\n"
        "from its output, as SVG on standard output.",
        argc, argv));
    if (!read.fault.empty()) {
        std::fprintf(stderr, "list_picture: %s\n", read.fault.c_str());
        return 1;
    }
    const std::vector<std::vector<std::int32_t>> &lists = read.content;
    if (lists.size() < 2 || !lists[0].empty()) {
        std::fputs("list_picture: the input is not the output of a list program\n", stderr);
        return 1;
    }
    // Nothing is written before every line is known to be one insertion.
    for (std::size_t i = 1; i < lists.size(); ++i) {
        std::vector<std::int32_t> before = lists[i];
        if (before.size() == lists[i - 1].size() + 1)
            before.erase(before.begin() + static_cast<std::ptrdiff_t>(added(lists[i - 1], before)));
        if (before != lists[i - 1]) {
            std::fprintf(stderr,
                         "list_picture: line %zu: not the line before with one key inserted\n",
                         i + 1);
            return 1;
        }
    }
    std::size_t longest = 0;
    for (const std::vector<std::int32_t> &keys : lists)
        longest = keys.size() > longest ? keys.size() : longest;
    const int width = item_x(longest) + 10;
    const int height = top + static_cast<int>(lists.size()) * row_h + 10;

    std::printf("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, sans-serif\">\n",
                width, height, width, height);
    std::puts("<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" "
              "markerWidth=\"7\" markerHeight=\"7\" orient=\"auto\">"
              "<path d=\"M0,0 L10,5 L0,10 z\" fill=\"#333\"/></marker></defs>");
    std::printf("<rect width=\"%d\" height=\"%d\" fill=\"white\"/>\n", width, height);
    std::puts("<text x=\"20\" y=\"28\" font-size=\"16\" font-weight=\"bold\">"
              "The sorted list before the first insertion and after each one</text>");
    std::puts("<text x=\"20\" y=\"50\" font-size=\"12\" fill=\"#444\">"
              "each item: its key and its link; filled: the item just inserted</text>");
    std::printf("<text x=\"20\" y=\"%d\" font-size=\"13\">(pr\xC3\xA1zdn\xC3\xBD)</text>\n",
                top + box_h / 2 + 5);
    row(top, lists[0], lists[0].size());
    for (std::size_t i = 1; i < lists.size(); ++i) {
        const int y = top + static_cast<int>(i) * row_h;
        const std::size_t fresh = added(lists[i - 1], lists[i]);
        std::printf("<text x=\"20\" y=\"%d\" font-size=\"13\">zarad(&amp;L, %" PRId32 ")</text>\n",
                    y + box_h / 2 + 5, lists[i][fresh]);
        row(y, lists[i], fresh);
    }
    std::puts("</svg>");
    return output_status("list_picture");
}
