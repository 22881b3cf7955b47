#include "explain/listing.h"

#include <cstdlib>

std::string read_input(const char *tool, int argc, char **argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [FILE]\n", tool);
        std::exit(2);
    }
    std::FILE *in = argc == 2 ? std::fopen(argv[1], "rb") : stdin;
    if (in == nullptr) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, argv[1]);
        std::exit(1);
    }
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, n);
    if (in != stdin)
        std::fclose(in);
    return bytes;
}

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

namespace {

bool is_separator(const std::string &line) { return line == std::string(48, '-'); }

// The nearest line from index on in steps of step that is shallower than
// depth, or -1.
int shallower(const std::vector<listed_node> &nodes, int index, int step, int depth)
{
    for (int i = index + step; i >= 0 && i < static_cast<int>(nodes.size()); i += step)
        if (nodes[i].depth < depth)
            return i;
    return -1;
}

} // namespace

std::vector<listed_node> read_tree_listing(const std::string &output)
{
    std::vector<listed_node> nodes;
    int separators = 0;
    for (const std::string &line : split_lines(output)) {
        if (is_separator(line)) {
            if (++separators == 2)
                break;
            continue;
        }
        if (separators != 1)
            continue;
        const std::size_t spaces = line.find_first_not_of(' ');
        const auto key = static_cast<std::int32_t>(std::strtol(line.c_str() + spaces, nullptr, 10));
        nodes.push_back({key, static_cast<int>(spaces / 2), -1, false});
    }
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        const int depth = nodes[i].depth;
        if (depth == 0)
            continue;
        const int above = shallower(nodes, i, -1, depth);
        const int below = shallower(nodes, i, +1, depth);
        const bool left = below >= 0 && nodes[below].depth == depth - 1;
        nodes[i].parent = left ? below : above;
        nodes[i].left = left;
    }
    return nodes;
}

std::vector<std::vector<std::int32_t>> read_list_lines(const std::string &output)
{
    std::vector<std::vector<std::int32_t>> lists;
    for (const std::string &line : split_lines(output)) {
        std::vector<std::int32_t> keys;
        const char *at = line.c_str();
        char *end;
        for (long key = std::strtol(at, &end, 10); end != at; key = std::strtol(at, &end, 10)) {
            keys.push_back(static_cast<std::int32_t>(key));
            at = end;
        }
        lists.push_back(keys);
    }
    return lists;
}
