// What the manual pages and the README show of the programs' output, and the
// committed pictures, checked against the programs of this build.

#include "explain/listing.h"
#include "support/files.h"
#include "support/kamenicky.h"
#include "support/run_program.h"
#include "support/tree_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The examples show a run with glibc, whose unseeded rand draws these keys.
const std::vector<std::int32_t> glibc_keys = {33, 36, 27, 15, 43, 35, 36, 42, 49, 21, 12};

// unseeded_rand_keys reseeds with 1 on each call, so the answer is the same whenever it is asked.
// All eleven draws must match in order.
bool draws_glibc_keys() { return unseeded_rand_keys(11, 50) == glibc_keys; }

const char *const other_keys = "this C library's rand draws other keys than the examples show";

// Whether lines stand in text as consecutive whole lines.
bool stands_in(const std::vector<std::string> &lines, const std::string &text)
{
    // Tries each starting line in turn. The bound is a sum, since all.size() - lines.size() would
    // wrap around when lines is the longer one. An empty lines matches at once, so callers have to
    // keep empty blocks out.
    const std::vector<std::string> all = split_lines(text);
    for (std::size_t at = 0; at + lines.size() <= all.size(); ++at) {
        std::size_t i = 0;
        while (i < lines.size() && all[at + i] == lines[i])
            ++i;
        if (i == lines.size())
            return true;
    }
    return false;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// The roff of an example line as mandoc shows it.
std::string unescaped(std::string line)
{
    // Each escape is replaced until none is left, which ends because no replacement contains its
    // own escape: \-12 becomes -12.
    const std::pair<std::string, std::string> escapes[] = {
        {"\\-", "-"}, {"\\('a", "á"}, {"\\('y", "ý"}, {"\\('i", "í"}, {"\\*[ecaron]", "ě"}};
    for (const auto &[escape, text] : escapes)
        for (std::size_t at; (at = line.find(escape)) != std::string::npos;)
            line.replace(at, escape.size(), text);
    return line;
}

// The example blocks (.EX to .EE) of a manual page's DESCRIPTION, each cut
// into the runs of lines between its requests and remarks (".I ...").
std::vector<std::vector<std::string>> description_examples(const std::string &page)
{
    // A request inside an example starts a new run, because a remark is not program output and
    // would break the consecutive match in stands_in. Two lines, a remark and a third line thus
    // give a run of two and a run of one.
    std::vector<std::vector<std::string>> runs;
    bool in_description = false;
    bool in_example = false;
    for (const std::string &line : split_lines(read_file(page))) {
        if (line.rfind(".SH", 0) == 0)
            in_description = line == ".SH DESCRIPTION";
        else if (in_description && line == ".EX")
            in_example = true, runs.emplace_back();
        else if (line == ".EE")
            in_example = false;
        else if (in_example && line.rfind('.', 0) == 0)
            runs.emplace_back();
        else if (in_example)
            runs.back().push_back(unescaped(line));
    }
    // An example that opens with a remark, or has two requests in a row, leaves empty runs.
    // stands_in would accept those in any output, and they would hide a page without examples from
    // the test.
    std::vector<std::vector<std::string>> kept;
    for (auto &run : runs)
        if (!run.empty())
            kept.push_back(std::move(run));
    return kept;
}

struct page_case {
    const char *name;
    const char *page;
    const char *program;
    bool shows_drawn_keys;
};

void PrintTo(const page_case &c, std::ostream *out) { *out << c.name; }

class manual_page : public testing::TestWithParam<page_case> {};

TEST_P(manual_page, examples_are_what_the_program_prints)
{
    if (GetParam().shows_drawn_keys && !draws_glibc_keys())
        GTEST_SKIP() << other_keys;
    const std::string out = kamenicky_to_utf8(run_program(GetParam().program).out);
    const auto runs = description_examples(std::string(MAN_DIR) + "/" + GetParam().page);
    // Without this check a page whose examples were not recognised would pass, as the loop below
    // would have nothing to compare.
    ASSERT_FALSE(runs.empty()) << "no example in DESCRIPTION";
    for (const std::vector<std::string> &run : runs)
        EXPECT_TRUE(stands_in(run, out)) << "not in the output:\n" << joined(run);
}

INSTANTIATE_TEST_SUITE_P(
    pages, manual_page,
    testing::Values(page_case{"treeprint", "treeprint.1", TREEPRINT_PATH, true},
                    page_case{"chainplace", "chainplace.1", CHAINPLACE_PATH, false},
                    page_case{"chainsplice", "chainsplice.1", CHAINSPLICE_PATH, false}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

// The README's blocks of output: its indented blocks whose first line is a
// heading of the demo or the faults command ("== ...").
std::vector<std::vector<std::string>> readme_output_blocks()
{
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> block;
    bool blank_before = true;
    // Blank lines are collected as they come, since only a later indented line shows whether they
    // lie inside the block; those at its end are dropped here. The block is kept only if it starts
    // with a heading, and is cleared either way.
    auto end_block = [&] {
        while (!block.empty() && block.back().empty())
            block.pop_back();
        if (!block.empty() && block.front().rfind("== ", 0) == 0)
            blocks.push_back(block);
        block.clear();
    };
    for (const std::string &line : split_lines(read_file(README_PATH))) {
        const bool indented = line.rfind("    ", 0) == 0;
        // An indented line opens a block only at the start of the file or after a blank line, so
        // the indented continuation of a paragraph is not taken for output.
        if (indented && (blank_before || !block.empty()))
            block.push_back(line.substr(4));
        else if (line.empty() && !block.empty())
            block.emplace_back();
        else
            end_block();
        blank_before = line.empty();
    }
    end_block();
    return blocks;
}

TEST(readme, output_blocks_are_what_the_commands_print)
{
    if (const char *why = why_scripts_cannot_run_programs())
        GTEST_SKIP() << why;
    const environment plain = {{"LC_ALL", "C"}};
    const scratch pictures("pictures");
    // The outputs are joined into one text, so a block is found whichever of the three commands
    // prints it.
    const std::string printed = kamenicky_to_utf8(
        run_command({"/bin/sh", DEMO_SCRIPT, TREEPRINT_PATH, CHAINPLACE_PATH, CHAINSPLICE_PATH},
                    plain)
            .out +
        run_command({"/bin/sh", EXPLAIN_SCRIPT, TREEPRINT_PATH, CHAINPLACE_PATH, EXPLAIN_TREE_PATH,
                     TREE_PICTURE_PATH, LIST_PICTURE_PATH, pictures.path()},
                    plain)
            .out +
        run_command({"/bin/sh", FAULTS_SCRIPT, TREEPRINT_PROBE_PATH, CHAINPLACE_PROBE_PATH}, plain)
            .out);
    const auto blocks = readme_output_blocks();
    ASSERT_GE(blocks.size(), 5U) << "the README's output blocks were not found";
    for (const std::vector<std::string> &block : blocks) {
        // Blocks with treeprint in their heading depend on the drawn keys; passing over them
        // singly keeps the others checked with any C library.
        if (block.front().find("treeprint") != std::string::npos && !draws_glibc_keys()) {
            std::printf("skipped, %s: %s\n", other_keys, block.front().c_str());
            continue;
        }
        EXPECT_TRUE(stands_in(block, printed)) << "not what the commands print:\n" << joined(block);
    }
}

// The README's blocks of code from the list module: the blocks whose first
// line is a comment naming a program ("// chainplace: ...").
TEST(readme, code_blocks_are_in_the_list_module)
{
    std::vector<std::string> module;
    // Indentation is removed on both sides, as the README may nest the code differently. For a
    // blank line find_first_not_of gives npos, which min turns into the line's length, so substr
    // returns an empty string instead of throwing.
    for (const std::string &line : split_lines(read_file(SORTED_LIST_SOURCE)))
        module.push_back(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    std::size_t blocks = 0;
    bool in_block = false;
    for (const std::string &line : split_lines(read_file(README_PATH))) {
        if (line.rfind("    // chain", 0) == 0) {
            in_block = true;
            ++blocks;
            continue;
        }
        // A line without the indent ends the block, a blank one too, so code after a gap is
        // compared only under a new naming comment.
        if (line.rfind("    ", 0) != 0) {
            in_block = false;
            continue;
        }
        if (in_block) {
            const std::string code = line.substr(line.find_first_not_of(' '));
            EXPECT_NE(std::find(module.begin(), module.end(), code), module.end())
                << "not in sorted_list.cpp: " << code;
        }
    }
    EXPECT_EQ(blocks, 2U) << "the README shows the two strategies' code";
}

struct picture_case {
    const char *name;
    const char *program;
    const char *tool;
    bool shows_drawn_keys;
};

void PrintTo(const picture_case &c, std::ostream *out) { *out << c.name; }

class committed_picture : public testing::TestWithParam<picture_case> {};

TEST_P(committed_picture, is_what_the_tool_draws_now)
{
    if (GetParam().shows_drawn_keys && !draws_glibc_keys())
        GTEST_SKIP() << other_keys;
    // The picture tool takes the path of a file, so the program's output goes through this scratch
    // file, which has to live until run_built returns.
    const scratch output("run");
    const std::string out = run_program(GetParam().program).out;
    ASSERT_TRUE(write_file(output.path(), out)) << output.path();
    const program_run drawn = run_built({GetParam().tool, output.path()});

    EXPECT_EQ(drawn.status, 0) << drawn.err;
    // The tool's output is compared as a text-mode stream, so on Windows the committed picture's
    // lines get \r\n before the comparison.
    EXPECT_EQ(drawn.out,
              as_text_stream(read_file(std::string(DOC_DIR) + "/" + GetParam().name + ".svg")))
        << "redraw doc/" << GetParam().name << ".svg with the demo and commit it";
}

INSTANTIATE_TEST_SUITE_P(
    pictures, committed_picture,
    testing::Values(picture_case{"tree", TREEPRINT_PATH, TREE_PICTURE_PATH, true},
                    picture_case{"list", CHAINPLACE_PATH, LIST_PICTURE_PATH, false}),
    [](const auto &param_info) { return std::string(param_info.param.name); });

} // namespace
