// The explaining tools read the programs' output back: the tree from its
// listing, the iterative walk step by step, checked against the real walk.

#include "explain/listing.h"
#include "support/capture.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/tree_model.h"
#include "tree/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the tools that read the programs' printed output back, in two ways. Some tests hand text
// to the readers inside this process and compare the tree or the fault they return; the others run
// the built tools on files and compare status, standard output and standard error. The fixture
// runs the tree program once and explains its output once, and its tests share those two results
// read-only. They rebuild the walk's rows from the printed table, then hold them against the
// program's own listing, a simulated stack and runs in which one push is refused.
const std::string separator(48, '-');
const std::string out_of_memory = "Nedostatek pam\x88ti pro vyps\xA0n\xA1 stromu.";
// The number of keys the tree program inserts. The line offsets, the expected edges and pops, and
// the request to refuse in the probe runs are all derived from it, so it must change together with
// that program.
const int insertions = 11;

// Every node of the tree at node in order, with its parent.
void in_order(const tree_node *node, const tree_node *parent,
              std::vector<std::pair<const tree_node *, const tree_node *>> &nodes)
{
    if (node == nullptr)
        return;
    // Left subtree, node, right subtree is the order in which the listing prints its lines, so a
    // node's index in nodes is also its line in the listing. An empty subtree adds nothing, and
    // the root is the node whose parent is null.
    in_order(node->lchild, node, nodes);
    nodes.emplace_back(node, parent);
    in_order(node->rchild, node, nodes);
}

TEST(read_tree_listing, finds_every_node_its_parent)
{
    // The fixed seed gives the same shapes on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 generator(20261222);
    std::vector<std::vector<std::int32_t>> shapes = {
        {42}, {5, 3, 8}, {30, 20, 10}, {10, 20, 30}, {7, 7}, {5, 5, 3, 5}, {50, 10, 40, 20, 30}};
    for (int size : {11, 40, 200}) {
        // Keys run from 0 to size / 2, fewer values than there are keys, so repeats are certain:
        // 11 keys drawn from 0 to 5 must share some. Repeats are what put the rule for equal keys
        // to the test.
        std::uniform_int_distribution<std::int32_t> key(0, size / 2);
        std::vector<std::int32_t> keys;
        for (int i = 0; i < size; ++i)
            keys.push_back(key(generator));
        shapes.push_back(keys);
    }
    for (const std::vector<std::int32_t> &keys : shapes) {
        tree_node *root = nullptr;
        for (std::int32_t key : keys)
            ASSERT_EQ(zarad(&root, key), 1);
        const std::string listing = capture_stdout([root] { print_tree_rek(root); });
        std::vector<std::pair<const tree_node *, const tree_node *>> nodes;
        in_order(root, nullptr, nodes);
        // Nodes are told apart by address, since two nodes may hold the same key. The index stored
        // here is the form in which the reader names a parent.
        std::map<const tree_node *, int> line_of;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            line_of[nodes[i].first] = static_cast<int>(i);

        // The listing has to stand between two separator lines, as the reader takes only what they
        // enclose. The text before the first one stands in for the start of a run's output.
        const auto [read, fault] =
            read_tree_listing("(empty)\n\n" + separator + "\n" + listing + separator + "\n");
        ASSERT_EQ(fault, "");
        ASSERT_EQ(read.size(), nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto [node, parent] = nodes[i];
            SCOPED_TRACE(std::to_string(keys.size()) + " keys, line " + std::to_string(i));
            EXPECT_EQ(read[i].key, node->key);
            // The root has no parent line and is expected to carry -1. Its left flag is not
            // compared, because it is nobody's child.
            EXPECT_EQ(read[i].parent, parent == nullptr ? -1 : line_of[parent]);
            if (parent != nullptr) {
                EXPECT_EQ(read[i].left, parent->lchild == node);
            }
        }
        tree_free(root);
    }
}

// A treeprint run's output around a first listing: the body is on lines 4 on.
std::string run_around(const std::string &body)
{
    return "(pr\xA0zdn\x98 strom)\n\n" + separator + "\n" + body + separator + "\n";
}

struct reader_case {
    const char *input;
    const char *fault; // "" when the input is read
};

TEST(read_tree_listing, refuses_what_is_no_listing_of_a_tree_naming_the_line)
{
    const reader_case cases[] = {
        {"  3\n5\n  8\n", ""},
        {"7\n  7\n", ""},
        {"-2147483648\n  2147483647\n", ""},
        {"abc\n", "line 4: not a key of the listing: \"abc\""},
        {"5\n  2147483648\n", "line 5: not a key of the listing: \"  2147483648\""},
        {"+5\n", "line 4: not a key of the listing: \"+5\""},
        {"5 \n", "line 4: not a key of the listing: \"5 \""},
        {"5\n\n", "line 5: not a key of the listing: \"\""},
        {"\t5\n", "line 4: not a key of the listing: \"\\x095\""},
        {"\x1b]0;5\a\n", "line 4: not a key of the listing: \"\\x1b]0;5\\x07\""},
        {"5\n   8\n", "line 5: indented by an odd number of spaces"},
        {"      3\n5\n", "line 4: no tree has a node at depth 3 here"},
        {"3\n5\n", "line 5: no tree has a node at depth 0 here"},
        {"  3\n  4\n5\n", "line 5: no tree has a node at depth 1 here"},
        {"    3\n", "line 4: no tree has a node at depth 2 here"},
        {"  8\n5\n", "line 5: key 5 below 8: the keys of a listing ascend"},
        {"  5\n5\n", "line 5: key 5 has its equal in its left subtree; an equal key goes right"},
        {"", "no listing in the input"},
    };
    for (const reader_case &c : cases)
        EXPECT_EQ(read_tree_listing(run_around(c.input)).fault, c.fault) << c.input;
    // The first input has no separator at all and the second opens a listing without closing it,
    // which are two different faults.
    EXPECT_EQ(read_tree_listing("5\n").fault, "no listing in the input");
    EXPECT_EQ(read_tree_listing(separator + "\n5\n").fault,
              "the listing has no line of hyphens after it");
}

TEST(read_list_lines, refuses_what_is_no_sorted_list_naming_the_line)
{
    // The first line may be the empty-list text in either of two byte forms, but the English
    // "(empty)" is refused. Keys are held to 32 bits and to ascending order within a line.
    const reader_case cases[] = {
        {"(pr\xA0zdn\x98)\n   10\n    112345\n", ""},
        {"(pr\xC3\xA1zdn\xC3\xBD)\n-2147483648   -5\n", ""},
        {"   10\n   1x\n", "line 2: not a list of keys: \"   1x\""},
        {"   10   \n", "line 1: not a list of keys: \"   10   \""},
        {"   10\n\n   20\n", "line 2: not a list of keys: \"\""},
        {"(empty)\n", "line 1: not a list of keys: \"(empty)\""},
        {"   10 2147483648\n", "line 1: not a list of keys: \"   10 2147483648\""},
        {"   10\n   10    5\n", "line 2: key 5 after 10: the keys of a sorted list ascend"},
    };
    for (const reader_case &c : cases)
        EXPECT_EQ(read_list_lines(c.input).fault, c.fault) << c.input;
}

// Each tool refuses input that is not a program's output: one line naming
// the fault on standard error, nothing on standard output, status 1.
TEST(explaining_tools, refuse_what_they_cannot_read)
{
    struct tool_case {
        const char *path;
        std::string input;
        std::string message;
    };
    // For a list, each line must hold the keys of the one before plus one more: "10 20 30" after
    // "10" adds two, "20 30 40" after "10 20" loses the 10, and "20" after "10" adds none. The
    // long quoted line keeps its first 30 characters and its last 30, the z and 29 b's. The
    // literal with \x8B is split because a 0 right after it would be read as part of the hex
    // escape.
    const tool_case cases[] = {
        {EXPLAIN_TREE_PATH, run_around("  8\nabc\n"),
         "explain_tree: line 5: not a key of the listing: \"abc\"\n"},
        {TREE_PICTURE_PATH, run_around("      3\n5\n"),
         "tree_picture: line 4: no tree has a node at depth 3 here\n"},
        {LIST_PICTURE_PATH, "(pr\xA0zdn\x98)\n   20   10\n",
         "list_picture: line 2: key 10 after 20: the keys of a sorted list ascend\n"},
        // Nothing is written before the input is read whole and found to be a run's.
        {LIST_PICTURE_PATH, "(pr\xA0zdn\x98)\n   10\n   10   20   30\n",
         "list_picture: line 3: not the line before with one key inserted\n"},
        {LIST_PICTURE_PATH, "(pr\xA0zdn\x98)\n   10\n   10   20\n   20   30   40\n",
         "list_picture: line 4: not the line before with one key inserted\n"},
        {LIST_PICTURE_PATH, "(pr\xA0zdn\x98)\n   10\n   20\n",
         "list_picture: line 3: not the line before with one key inserted\n"},
        {EXPLAIN_TREE_PATH, run_around("5\n"),
         "explain_tree: these keys do not give the listing read\n"},
        // A line is quoted by at most 60 characters, an invisible one as an escape.
        {TREE_PICTURE_PATH,
         run_around(std::string(30, 'a') + std::string(10000, '\x1b') + "z" + std::string(29, 'b') +
                    "\n"),
         "tree_picture: line 4: not a key of the listing: \"" + std::string(30, 'a') + "\"...\"z" +
             std::string(29, 'b') + "\"\n"},
        {LIST_PICTURE_PATH,
         "(pr\xA0zdn\x98)\n   1\xE2\x80\x8B"
         "0\n",
         "list_picture: line 2: not a list of keys: \"   1U+200B0\"\n"},
    };
    for (const tool_case &c : cases) {
        const scratch input("input");
        ASSERT_TRUE(write_file(input.path(), c.input));
        const program_run run = run_built({c.path, input.path()});
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_EQ(run.out, "") << c.path;
        EXPECT_EQ(run.err, as_text_stream(c.message));
    }
}

// A file that opens but cannot be read (a folder, on Linux) is an error, not
// an empty listing. The message names the argument as the command line has
// it, which on Windows is in the ANSI code page: only its start is compared.
TEST(explaining_tools, refuse_a_file_they_cannot_read)
{
    const scratch folder("folder");
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(folder.path())));
    for (const char *path : {EXPLAIN_TREE_PATH, TREE_PICTURE_PATH, LIST_PICTURE_PATH}) {
        const program_run run = run_built({path, folder.path()});
        // The stem drops the folder and any .exe suffix, leaving the name the tool is expected to
        // print. Joining it to a plain literal relies on u8string() returning std::string, as it
        // does in C++17 but not in C++20.
        const std::string said = std::filesystem::u8path(path).stem().u8string() + ": cannot read ";
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_EQ(run.out, "") << path;
        EXPECT_EQ(run.err.substr(0, said.size()), said);
        // Exactly one newline shows that the message is a single line, although its middle is not
        // compared.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// Input longer than any run's output is refused once its first bytes past
// the most are read, a file without end among it: never read whole.
TEST(explaining_tools, refuse_more_than_they_read_before_reading_it_whole)
{
    const scratch longer("input");
    ASSERT_TRUE(
        write_file(longer.path(), run_program(TREEPRINT_PATH).out + std::string(16384, '\n')));
    std::vector<std::string> files = {longer.path()};
#ifndef _WIN32
    // These devices never reach an end, so a tool that read its input whole before checking the
    // length would not return.
    files.insert(files.end(), {"/dev/zero", "/dev/urandom"});
#endif
    for (const char *path : {EXPLAIN_TREE_PATH, TREE_PICTURE_PATH, LIST_PICTURE_PATH}) {
        for (const std::string &file : files) {
            SCOPED_TRACE(file);
            const program_run run = run_built({path, file});
            const std::string said = std::filesystem::u8path(path).stem().u8string() + ": \"";
            const std::string end =
                as_text_stream("\" holds more than 16384 bytes: no run of the programs writes so "
                               "much\n");
            EXPECT_EQ(run.status, 1) << path;
            EXPECT_EQ(run.out, "") << path;
            EXPECT_EQ(run.err.substr(0, said.size()), said);
            // Must come before the substr below: with a shorter message the unsigned subtraction
            // would wrap round and substr would throw.
            ASSERT_GE(run.err.size(), end.size()) << run.err;
            EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end);
        }
        // --help says the most.
        const program_run help = run_built({path, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("at most 16384 bytes"), std::string::npos) << help.out;
    }
}

// One row of explain_tree's walk: a listing line or a step, and the stack.
struct row {
    // Empty in the row of a step, as step is in the row of a listing line. Its leading spaces are
    // kept, since they give the node's depth.
    std::string line;
    std::string step;
    std::vector<std::string> stack; // top first
};

std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> all;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = text.find(' ', at);
        // For the last word end is npos; substr cuts the huge length down to what is left, and the
        // next search from npos finds nothing and ends the loop.
        all.push_back(text.substr(at, end - at));
        at = end;
    }
    return all;
}

std::string trimmed(const std::string &text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

class explain_tree : public testing::Test {
protected:
    // Runs once before the first test of the suite. The fixture owns both objects through its
    // static pointers until TearDownTestSuite deletes them.
    static void SetUpTestSuite()
    {
        const scratch output("treeprint");
        const program_run program = run_program(TREEPRINT_PATH);
        if (!write_file(output.path(), program.out))
            throw std::runtime_error("cannot write " + output.path());
        explained = new program_run(run_built({EXPLAIN_TREE_PATH, output.path()}));
        listing = new std::vector<std::string>(split_lines(program.out));
    }
    static void TearDownTestSuite()
    {
        delete explained;
        delete listing;
    }

    // The rows of the walk, read by the columns of its heading.
    static std::vector<row> rows()
    {
        const std::vector<std::string> lines = split_lines(explained->out);
        std::size_t at = 0;
        while (at < lines.size() && lines[at].rfind("line ", 0) != 0)
            ++at;
        // An EXPECT, because ASSERT can only be used in a function returning void; the check below
        // then returns no rows.
        EXPECT_LT(at, lines.size()) << "no heading of the walk";
        std::vector<row> all;
        if (at == lines.size())
            return all;
        const std::size_t step_column = lines[at].find("step");
        const std::size_t stack_column = lines[at].find("stack");
        for (++at; at < lines.size() && !lines[at].empty(); ++at) {
            const std::string &text = lines[at];
            // Each row has to reach the stack column, as substr throws on a shorter line. An empty
            // stack is printed as a word of its own, which is turned back into no entries.
            std::vector<std::string> stack = words(text.substr(stack_column));
            if (stack == std::vector<std::string>{"(empty)"})
                stack.clear();
            all.push_back({trimmed(text.substr(0, step_column)),
                           trimmed(text.substr(step_column, stack_column - step_column)), stack});
        }
        return all;
    }

    static program_run *explained;
    static std::vector<std::string> *listing; // the lines of the program's run
};

program_run *explain_tree::explained;
std::vector<std::string> *explain_tree::listing;

TEST_F(explain_tree, names_the_keys_in_the_order_drawn)
{
    std::string keys;
    // The expected keys are computed, not written out, because C libraries differ in what rand
    // draws.
    for (std::int32_t key : unseeded_rand_keys(insertions, 50))
        keys += (keys.empty() ? "" : " ") + std::to_string(key);
    EXPECT_EQ(split_lines(explained->out).at(1), keys);
    EXPECT_EQ(explained->status, 0);
    EXPECT_EQ(explained->err, "");
}

TEST_F(explain_tree, writes_the_lines_of_the_iterative_listing_in_order)
{
    std::vector<std::string> written;
    for (const row &r : rows())
        if (!r.line.empty())
            written.push_back(r.line);
    // The iterative listing: the lines between the second and third separators.
    const std::vector<std::string> &run = *listing;
    const std::ptrdiff_t first = 4 + insertions;
    const std::vector<std::string> expected(run.begin() + first, run.begin() + first + insertions);
    EXPECT_EQ(written, expected);
}

TEST_F(explain_tree, pushes_where_the_real_walk_pushes)
{
    std::vector<std::size_t> lines_before_push;
    std::size_t lines = 0;
    for (const row &r : rows()) {
        lines += r.line.empty() ? 0 : 1;
        if (r.step.rfind("push ", 0) == 0)
            lines_before_push.push_back(lines);
    }
    // A tree of 11 nodes has 10 edges, and the walk pushes a node each time it goes down from it
    // to a child.
    ASSERT_EQ(lines_before_push.size(), insertions - 1U) << "one push per edge";

    // The test build, its k-th push refused, writes the lines before that push.
    for (std::size_t k = 1; k <= lines_before_push.size(); ++k) {
        // The insertions come first in the count, one for each key, so the first push is number 12
        // and push k is 11 + k.
        const probe_run probe = run_probe(TREEPRINT_PROBE_PATH, insertions + static_cast<long>(k));
        const std::vector<std::string> run = split_lines(probe.run.out);
        const std::size_t first = 4 + insertions;
        std::size_t written = 0;
        // Counts listing lines up to the out-of-memory message, or to the end of the output if it
        // never comes.
        while (first + written < run.size() && run[first + written] != out_of_memory)
            ++written;
        EXPECT_EQ(written, lines_before_push[k - 1]) << "push " << k;
    }
}

TEST_F(explain_tree, keeps_the_stack_as_the_steps_change_it)
{
    const std::vector<row> all = rows();
    ASSERT_FALSE(all.empty());
    // A model of the stack with its top at the front, as the rows print it. Each step is applied
    // to it before the row's own stack is compared, so a row must show the stack after its step.
    std::vector<std::string> stack;
    std::size_t pops = 0;
    for (const row &r : all) {
        SCOPED_TRACE("row '" + r.line + "' '" + r.step + "'");
        const std::vector<std::string> step = words(r.step);
        if (!r.line.empty()) {
            const std::size_t spaces = r.line.find_first_not_of(' ');
            // A line indented by four spaces is at depth 2 and needs exactly two entries on the
            // stack.
            EXPECT_EQ(stack.size(), spaces / 2) << "the stack holds the line's ancestors";
        } else if (step.at(0) == "push") {
            stack.insert(stack.begin(), step.at(1));
        } else {
            ASSERT_EQ(step.at(0), "pop");
            ++pops;
            if (stack.empty()) {
                // A pop from the empty stack ends the walk and names no key; each other pop must
                // name the key on top.
                EXPECT_EQ(step.size(), 1U);
            } else {
                EXPECT_EQ(step.at(1), stack.front());
                stack.erase(stack.begin());
            }
        }
        EXPECT_EQ(r.stack, stack);
    }
    // The 10 pushed entries are each popped once, and the pop that finds the stack empty makes 11.
    EXPECT_EQ(pops, static_cast<std::size_t>(insertions)) << "n pops, the last on the empty stack";
    EXPECT_EQ(all.back().step, "pop");
}

} // namespace
