#include "explain/listing.h"

#include "record/quoted.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs what windows.h declares.
#include <shellapi.h>
#endif

namespace {

// The file named by a command-line argument, opened for reading. On Windows
// by the argument's wide form: the narrow one is in the ANSI code page,
// which may lack letters of the name (a user folder C:\Users\Jiří).
std::FILE *open_argument(const char *name)
{
#ifdef _WIN32
    (void)name;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::FILE *file = wide != nullptr && count == 2 ? _wfopen(wide[1], L"rb") : nullptr;
    LocalFree(wide);
    return file;
#else
    return std::fopen(name, "rb");
#endif
}

} // namespace

bounded_read read_at_most(std::FILE *in, std::size_t most, std::string &bytes)
{
    bytes.clear();
    char buffer[4096];
    while (bytes.size() <= most) {
        const std::size_t left = most + 1 - bytes.size();
        const std::size_t want = left < sizeof buffer ? left : sizeof buffer;
        const std::size_t n = std::fread(buffer, 1, want, in);
        bytes.append(buffer, n);
        if (n < want) // the end, or an error
            break;
    }
    if (std::ferror(in) != 0)
        return bounded_read::failed;
    return bytes.size() > most ? bounded_read::too_long : bounded_read::whole;
}

std::string read_input(const char *tool, const char *what, int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: %s [FILE]\n%s\nIt reads FILE, or standard input without one, of at "
                    "most %zu bytes.\n",
                    tool, what, most_input_bytes);
        std::exit(output_status(tool));
    }
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [FILE] (--help says more)\n", tool);
        std::exit(2);
    }
    const std::string name = argc == 2 ? quoted(argv[1]) : "standard input";
    std::FILE *in = argc == 2 ? open_argument(argv[1]) : stdin;
    if (in == nullptr) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, name.c_str());
        std::exit(1);
    }
    std::string bytes;
    const bounded_read read = read_at_most(in, most_input_bytes, bytes);
    if (argc == 2)
        std::fclose(in);
    if (read == bounded_read::failed) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, name.c_str());
        std::exit(1);
    }
    if (read == bounded_read::too_long) {
        std::fprintf(stderr,
                     "%s: %s holds more than %zu bytes: no run of the programs writes so much\n",
                     tool, name.c_str(), most_input_bytes);
        std::exit(1);
    }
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

std::string line_fault(std::size_t line, const std::string &what)
{
    return "line " + std::to_string(line + 1) + ": " + what;
}

// The integer that text holds from at on, after any spaces, as "%d" writes
// it, into key; at moves past it. False when there is none or it is beyond a
// 32-bit key.
bool read_key(const std::string &text, std::size_t &at, std::int32_t &key)
{
    const std::size_t first = std::min(text.find_first_not_of(' ', at), text.size());
    const char sign = text[first];
    const char digit = sign == '-' ? text[first + 1] : sign;
    if (digit < '0' || digit > '9')
        return false;
    const char *start = text.c_str() + at;
    char *end;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    key = static_cast<std::int32_t>(value);
    at += static_cast<std::size_t>(end - start);
    return true;
}

// The nearest line from index on in steps of step that is shallower than
// depth, or -1.
int shallower(const std::vector<listed_node> &nodes, int index, int step, int depth)
{
    for (int i = index + step; i >= 0 && i < static_cast<int>(nodes.size()); i += step)
        if (nodes[i].depth < depth)
            return i;
    return -1;
}

// Whether lines [begin, end) of the listing are a subtree whose root is at
// depth: exactly one line at that depth, none shallower, and on each side of
// it a subtree one level deeper. Else fault names the first line at fault.
bool forms_subtree(const std::vector<listed_node> &nodes, const std::vector<std::size_t> &lines,
                   int begin, int end, int depth, std::string &fault)
{
    if (begin == end)
        return true;
    int root = -1;
    for (int i = begin; i < end; ++i) {
        if (nodes[i].depth < depth || (nodes[i].depth == depth && root >= 0)) {
            fault = line_fault(lines[i], "no tree has a node at depth " +
                                             std::to_string(nodes[i].depth) + " here");
            return false;
        }
        if (nodes[i].depth == depth)
            root = i;
    }
    if (root < 0) {
        fault = line_fault(lines[begin], "no tree has a node at depth " +
                                             std::to_string(nodes[begin].depth) + " here");
        return false;
    }
    return forms_subtree(nodes, lines, begin, root, depth + 1, fault) &&
           forms_subtree(nodes, lines, root + 1, end, depth + 1, fault);
}

// One line of the listing, line number of the input, read onto nodes;
// empty, or the fault of the line.
std::string read_listed_line(const std::string &line, std::size_t number,
                             std::vector<listed_node> &nodes)
{
    const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
    std::size_t at = spaces;
    std::int32_t key;
    if (!read_key(line, at, key) || at != line.size())
        return line_fault(number, "not a key of the listing: " + quoted(line));
    if (spaces % 2 != 0)
        return line_fault(number, "indented by an odd number of spaces");
    if (!nodes.empty() && key < nodes.back().key)
        return line_fault(number, "key " + std::to_string(key) + " below " +
                                      std::to_string(nodes.back().key) +
                                      ": the keys of a listing ascend");
    nodes.push_back({key, static_cast<int>(spaces / 2), -1, false});
    return {};
}

// Each node's parent: the nearest line above or below one level shallower.
void find_parents(std::vector<listed_node> &nodes)
{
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
}

} // namespace

reading<std::vector<listed_node>> read_tree_listing(const std::string &output)
{
    reading<std::vector<listed_node>> read;
    std::vector<listed_node> &nodes = read.content;
    std::vector<std::size_t> lines; // the input line of each node
    int separators = 0;
    const std::vector<std::string> all = split_lines(output);
    for (std::size_t number = 0; number < all.size() && separators < 2; ++number) {
        if (is_separator(all[number])) {
            ++separators;
            continue;
        }
        if (separators != 1)
            continue;
        read.fault = read_listed_line(all[number], number, nodes);
        if (!read.fault.empty())
            return read;
        lines.push_back(number);
    }
    if (separators == 0 || nodes.empty()) {
        read.fault = "no listing in the input";
        return read;
    }
    if (separators == 1) {
        read.fault = "the listing has no line of hyphens after it";
        return read;
    }
    if (!forms_subtree(nodes, lines, 0, static_cast<int>(nodes.size()), 0, read.fault))
        return read;
    find_parents(nodes);
    // An equal key goes right: the greatest key of a node's left subtree, on
    // the line just above the node, is smaller than the node's.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        if (nodes[i - 1].key == nodes[i].key && nodes[i].depth < nodes[i - 1].depth) {
            read.fault = line_fault(lines[i], "key " + std::to_string(nodes[i].key) +
                                                  " has its equal in its left subtree; an "
                                                  "equal key goes right");
            return read;
        }
    }
    return read;
}

reading<std::vector<std::vector<std::int32_t>>> read_list_lines(const std::string &output)
{
    reading<std::vector<std::vector<std::int32_t>>> read;
    const std::vector<std::string> all = split_lines(output);
    for (std::size_t number = 0; number < all.size(); ++number) {
        const std::string &line = all[number];
        std::vector<std::int32_t> keys;
        if (line != "(pr\xA0zdn\x98)" && line != "(pr\xC3\xA1zdn\xC3\xBD)") {
            std::size_t at = 0;
            std::int32_t key;
            while (at < line.size() && read_key(line, at, key))
                keys.push_back(key);
            if (keys.empty() || at != line.size()) {
                read.fault = line_fault(number, "not a list of keys: " + quoted(line));
                return read;
            }
        }
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (keys[i] < keys[i - 1]) {
                read.fault = line_fault(number, "key " + std::to_string(keys[i]) + " after " +
                                                    std::to_string(keys[i - 1]) +
                                                    ": the keys of a sorted list ascend");
                return read;
            }
        }
        read.content.push_back(keys);
    }
    return read;
}

int output_status(const char *tool)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "%s: cannot write standard output\n", tool);
    return 1;
}
