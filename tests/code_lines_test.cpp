// The lines the pages highlight, found by their code: each line of the
// programs' tables stands once in its function, and a comment or a blank
// line put anywhere into a function, even one that holds the very code of a
// line the pages highlight, moves no highlight off its line of code.

#include "pages/page_writer.h"
#include "record/list_lines.h"
#include "record/tree_lines.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace {

// A function the pages show: its file and which definition of its name.
struct shown_function {
    const char *name;
    const char *file;
    int nth;
};

// The anchors of one build of a program, and the functions they are in.
struct program_lines {
    const char *name;
    std::vector<shown_function> functions;
    std::vector<const code_line *> anchors;
};

std::vector<program_lines> programs()
{
    const char *tree = PROJECT_DIR "/tree/tree.cpp";
    const char *stack = PROJECT_DIR "/tree/stack.cpp";
    const char *treeprint = PROJECT_DIR "/tree/treeprint.cpp";
    const char *list = PROJECT_DIR "/sorted_list/sorted_list.cpp";
    const char *chain = PROJECT_DIR "/sorted_list/chain_main.cpp";
    program_lines tree_program{"treeprint",
                               {{"main", treeprint, 0},
                                {"zarad", tree, 0},
                                {"create_node", tree, 0},
                                {"tree_put", tree, 0},
                                {"print_tree_rek", tree, 0},
                                {"print_tree_rek0", tree, 0},
                                {"tree_free", tree, 0},
                                {"push_or_abandon", stack, 0},
                                {"print_tree", stack, 0}},
                               {}};
    for (const code_line &line : tree_lines)
        tree_program.anchors.push_back(&line);
    std::vector<program_lines> all = {tree_program};
    for (const list_build build : {place_build, splice_build}) {
        program_lines p{build == place_build ? "chainplace" : "chainsplice",
                        {{"main", chain, 0},
                         {"vypis", chain, 0},
                         {"zarad", list, build == place_build ? 0 : 1},
                         {"create_item", list, 0},
                         {"zarad_rek2", list, 0},
                         {"zarad_rek", list, 0},
                         {"freeList", list, 0}},
                        {}};
        for (const list_code_line &line : list_lines)
            if (line.build == both_builds || line.build == build)
                p.anchors.push_back(&line.line);
        all.push_back(p);
    }
    return all;
}

using files = std::map<std::string, std::string>; // contents by path

files files_of(const program_lines &p)
{
    files contents;
    for (const shown_function &f : p.functions)
        contents[f.file] = read_file(f.file);
    return contents;
}

// Where each anchor of a program stands in the files as given: the line's
// number in its file, from 1 (0 where it is not found), and its text.
struct resolved {
    std::vector<std::size_t> numbers;
    std::vector<std::string> texts;
    std::vector<std::string> paths;
    std::vector<std::size_t> firsts; // the lines of the anchor's function
    std::vector<std::size_t> lasts;
    std::string fault;
};

resolved resolve(const program_lines &p, const files &contents)
{
    source_index index;
    for (const shown_function &f : p.functions)
        index.add(f.file, contents.at(f.file), f.name, f.nth);
    resolved out;
    for (const code_line *anchor : p.anchors) {
        std::size_t function = 0;
        while (function < p.functions.size() &&
               std::string(p.functions[function].name) != anchor->function)
            ++function;
        const int line = function < index.functions.size()
                             ? index.line(static_cast<int>(function), *anchor)
                             : -1;
        if (line < 0) {
            out.numbers.push_back(0);
            out.texts.emplace_back();
            out.paths.emplace_back();
            out.firsts.push_back(0);
            out.lasts.push_back(0);
            continue;
        }
        const source_function &f = index.functions[function];
        out.numbers.push_back(f.first + static_cast<std::size_t>(line));
        out.texts.push_back(f.lines[static_cast<std::size_t>(line)]);
        out.paths.push_back(f.file);
        out.firsts.push_back(f.first);
        out.lasts.push_back(f.first + f.lines.size() - 1);
    }
    out.fault = index.fault;
    return out;
}

TEST(code_lines, each_stands_once_in_its_function)
{
    for (const program_lines &p : programs()) {
        SCOPED_TRACE(p.name);
        const resolved found = resolve(p, files_of(p));
        EXPECT_EQ(found.fault, "");
        for (std::size_t i = 0; i < p.anchors.size(); ++i)
            EXPECT_NE(found.numbers[i], 0U) << "anchor " << p.anchors[i]->id;
    }
    for (std::size_t i = 0; i < tree_code::tree_line_count; ++i)
        EXPECT_EQ(tree_lines[i].id, static_cast<int>(i));
    for (std::size_t i = 0; i < list_code::list_line_count; ++i)
        EXPECT_EQ(list_lines[i].line.id, static_cast<int>(i));
}

TEST(code_lines, a_comment_or_a_blank_line_anywhere_moves_no_highlight)
{
    for (const program_lines &p : programs()) {
        SCOPED_TRACE(p.name);
        const files contents = files_of(p);
        const resolved before = resolve(p, contents);
        ASSERT_EQ(before.fault, "");
        // Put in before every line of every file: a blank line, and a
        // comment holding the code of each line highlighted in the
        // function there.
        for (const auto &[path, text] : contents) {
            std::size_t at = 0;
            for (std::size_t number = 1; at < text.size(); ++number) {
                std::vector<std::string> inserted = {""};
                for (std::size_t i = 0; i < before.texts.size(); ++i)
                    if (before.paths[i] == path && before.firsts[i] <= number &&
                        number <= before.lasts[i] + 1)
                        inserted.push_back("    // " + before.texts[i].substr(
                                                           before.texts[i].find_first_not_of(' ')));
                for (const std::string &line : inserted) {
                    files changed = contents;
                    changed[path].insert(at, line + "\n");
                    const resolved after = resolve(p, changed);
                    ASSERT_EQ(after.fault, "") << "\"" << line << "\" before line " << number;
                    for (std::size_t i = 0; i < before.numbers.size(); ++i) {
                        const std::size_t moved =
                            before.paths[i] == path && number <= before.numbers[i] ? 1 : 0;
                        EXPECT_EQ(after.numbers[i], before.numbers[i] + moved)
                            << "anchor " << p.anchors[i]->id << ", \"" << line << "\" before line "
                            << number << " of " << path;
                    }
                }
                const std::size_t end = text.find('\n', at);
                at = end == std::string::npos ? text.size() : end + 1;
            }
        }
    }
}

} // namespace
