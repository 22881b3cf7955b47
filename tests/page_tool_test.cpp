// tree_page as a user runs it: its arguments, what it refuses, and the page
// it writes.

#include "support/files.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Lines as a JSON string holds them when a program wrote them to a
// text-mode stream: each "\n" as "\u000a", on Windows "\u000d\u000a".
std::string as_text_stream_json(const std::string &lines)
{
    std::string text;
    // as_text_stream comes first, so the escapes follow the line ends of the platform. All other
    // characters are copied unescaped, so the expected lines must hold no quote or backslash.
    for (const char c : as_text_stream(lines)) {
        if (c == '\n')
            text += "\\u000a";
        else if (c == '\r')
            text += "\\u000d";
        else
            text += c;
    }
    return text;
}

// Each refusal is run three times: plain, with --json right after the program's name, and with
// --json at the end. The status and the line on standard error must be the same in all three; only
// standard output differs, empty in the first and JSON in the others.
TEST(tree_page, refuses_a_bad_argument_with_one_line_and_status_2)
{
    struct refusal {
        std::vector<std::string> args;
        std::string message;
    };
    // The shared tail of the messages about keys. It starts at the colon, so each row writes only
    // the quoted argument before it.
    const std::string range =
        ": a key is an integer from -2147483648 to 2147483647 (--help lists the options)\n";
    // The keys 0 to 40 are 41 keys, one more than a page takes, so the message names "40", the
    // first key too many.
    std::vector<std::string> too_many;
    for (int i = 0; i <= 40; ++i)
        too_many.push_back(std::to_string(i));
    // Expected texts end in a plain "\n"; the loop below converts it for the platform. The number
    // rows sit one past either end of the 32-bit range. A walk of one key makes 0 pushes, so even
    // "last" names none there, and 1 2 3 make 2, so the third is refused. Some literals are split,
    // as "1\xE2\x80\x8B" "2", because a hex escape would otherwise swallow the digit that follows.
    const refusal refusals[] = {
        {{"12", "abc"}, "tree_page: \"abc\" is not a key" + range},
        {{"2147483648"}, "tree_page: \"2147483648\" is not a key" + range},
        {{"-2147483649"}, "tree_page: \"-2147483649\" is not a key" + range},
        {{""}, "tree_page: \"\" is not a key" + range},
        {{"1.5"}, "tree_page: \"1.5\" is not a key" + range},
        {{"+5"}, "tree_page: \"+5\" is not a key" + range},
        {{" 5"}, "tree_page: \" 5\" is not a key" + range},
        {{"--refuse-push=0"},
         "tree_page: \"--refuse-push=0\": --refuse-push takes a push's number from 1, or last\n"},
        {{"--refuse-push=\t3"},
         "tree_page: \"--refuse-push=\\x093\": --refuse-push takes a push's number from 1, or "
         "last\n"},
        // A control byte, a quote and a backslash of an argument are written escaped.
        {{"5\x1b[2J"}, "tree_page: \"5\\x1b[2J\" is not a key" + range},
        {{"\"5\\"}, "tree_page: \"\\\"5\\\\\" is not a key" + range},
        {{"--refuse-push=+3"},
         "tree_page: \"--refuse-push=+3\": --refuse-push takes a push's number from 1, or last\n"},
        {{"--refuse-push", "3"},
         "tree_page: --refuse-push takes its count after \"=\": write --refuse-push=N or "
         "--refuse-push=last\n"},
        {{"--refuse-push=last", "--refuse-push=2"},
         "tree_page: \"--refuse-push=2\": --refuse-push is given twice\n"},
        {{"--refuse-push=2", "--refuse-push=last"},
         "tree_page: \"--refuse-push=last\": --refuse-push is given twice\n"},
        {too_many, "tree_page: \"40\": a page draws at most 40 keys legibly\n"},
        {{"--refuse-push=last", "7"},
         "tree_page: --refuse-push=last: the walk of these keys makes 0 pushes\n"},
        {{"--refuse-push=3", "1", "2", "3"},
         "tree_page: --refuse-push=3: the walk of these keys makes 2 pushes\n"},
        {{"--refuse-push=2", "5"},
         "tree_page: --refuse-push=2: the walk of these keys makes 0 pushes\n"},
        {{"--recording=x", "5"},
         "tree_page: a recording is a run of its own: give it without keys or --refuse-push\n"},
        {{"--recording="}, "tree_page: \"--recording=\" names no file\n"},
        {{"--recording=a", "--recording=b"},
         "tree_page: \"--recording=b\": tree_page reads at most 1 recording\n"},
        {{"--module="}, "tree_page: \"--module=\": give --module=FILE once\n"},
        {{"--module=a", "--module=b"}, "tree_page: \"--module=b\": give --module=FILE once\n"},
        // An argument is quoted by at most 60 characters, the first and the last 30.
        {{std::string(30, '1') + std::string(1000, '5') + std::string(30, '9')},
         "tree_page: \"" + std::string(30, '1') + "\"...\"" + std::string(30, '9') +
             "\" is not a key" + range},
#ifndef _WIN32
        // An invisible character or a byte that is no character is written as an escape, a
        // letter as it is. (On Windows an argument reaches a program in the ANSI code page.)
        {{"1\xE2\x80\x8B"
          "2"},
         "tree_page: \"1U+200B2\" is not a key" + range},
        {{"\xC2\xA0"
          "5"},
         "tree_page: \"U+00A05\" is not a key" + range},
        {{"\xEF\xBB\xBF"
          "5\xE2\x80\xAE"},
         "tree_page: \"U+FEFF5U+202E\" is not a key" + range},
        {{"5\xFF\xC3"}, "tree_page: \"5\\xff\\xc3\" is not a key" + range},
        {{"\xC3\xA1\xC5\x99"}, "tree_page: \"\xC3\xA1\xC5\x99\" is not a key" + range},
#endif
    };
    for (const refusal &r : refusals) {
        std::vector<std::string> argv = {TREE_PAGE_PATH};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        const program_run run = run_built(argv);
        // The message is streamed into each failure because it tells which row of the table
        // failed.
        EXPECT_EQ(run.status, 2) << r.message;
        EXPECT_EQ(run.out, "") << r.message;
        EXPECT_EQ(run.err, as_text_stream(r.message));
        // Under --json, before or after the argument, the refusal is JSON too.
        for (const bool first : {true, false}) {
            std::vector<std::string> json = argv;
            // begin() + 1 is the place just after the program's path, which must stay first. Both
            // places are tried so that --json counts even when the bad argument is read before it.
            json.insert(first ? json.begin() + 1 : json.end(), "--json");
            const program_run answered = run_built(json);
            EXPECT_EQ(answered.status, 2) << r.message;
            EXPECT_EQ(answered.err, run.err);
            // Refusals past the last push carry a further "refused" object in their JSON, so the
            // plain form expected below would not match them. They have a test of their own,
            // answer_a_refusal_past_the_last_as_json_under_json.
            const bool past_last =
                r.message.find(": the walk of these keys makes ") != std::string::npos;
            if (!past_last) {
                // The JSON holds the message without its newline. The cut is made on r.message,
                // where the line end is a single character on every platform, and not on run.err,
                // where it may be two.
                EXPECT_EQ(answered.out, json_refusal(2, r.message.substr(0, r.message.size() - 1)));
            }
        }
    }
}

TEST(tree_page, writes_one_small_self_contained_page_the_same_in_every_run)
{
    const program_run run = run_built({TREE_PAGE_PATH});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // rfind with position 0 can match only at the very start, so this asks whether the page begins
    // with the doctype.
    EXPECT_EQ(run.out.rfind(as_text_stream("<!DOCTYPE html>\n"), 0), 0U);
    // About 260 KB: the trace of its 145 steps, their text for a browser
    // without script, and the page's own files (some 120 KB of script and
    // style); a little more on Windows, whose lines end in two bytes.
    EXPECT_LT(run.out.size(), 320U * 1024) << "the page of the programs' run stays small";
    EXPECT_EQ(run.out.find("{{"), std::string::npos) << "a slot of the template is left";
    // Each of these would make the page load something from elsewhere, and it must work as one
    // file on its own.
    for (const char *outside : {"src=", "href=", "url(", "@import", "fetch(", "XMLHttpRequest"})
        EXPECT_EQ(run.out.find(outside), std::string::npos) << outside;
    EXPECT_EQ(run_built({TREE_PAGE_PATH}).out, run.out) << "a second run writes another page";

    // Without script the page lists every step: one item per step of the trace.
    const std::string trace = run_built({TREE_PAGE_PATH, "--json"}).out;
    // Counts the occurrences of what in text. The search resumes one character after each hit,
    // which would also count overlapping ones; the strings asked for here cannot overlap
    // themselves.
    const auto count = [](const std::string &text, const std::string &what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // Each step of the trace has one "phase" field, so counting that field counts the steps
    // without parsing the JSON.
    EXPECT_EQ(count(run.out, "<li>"), count(trace, "\"phase\":"));
    // Without a lower bound the equality above would also hold for a page and a trace with no
    // steps at all, 0 == 0.
    EXPECT_GT(count(run.out, "<li>"), 40U);
    // ... each in both languages, with the tree and the output as text.
    EXPECT_EQ(count(run.out, "<li><p lang=\"en\">"), count(trace, "\"phase\":"));
    // The Czech paragraph must directly follow the end of the English one, so a step with only one
    // language makes this count fall short.
    EXPECT_EQ(count(run.out, "</p><p lang=\"cs\" class=\"cs\">"), count(trace, "\"phase\":"));
    // Three keys are enough to see the tree written as text: 5 with the left son 3 and the right
    // son 8 is 5(3, 8). The second text is the output before any key is listed.
    const program_run small = run_built({TREE_PAGE_PATH, "5", "3", "8"});
    EXPECT_NE(small.out.find(as_text_stream("<pre>bvs: 5(3, 8)\n")), std::string::npos);
    EXPECT_NE(small.out.find("standard output, its newest line / standardní výstup, jeho "
                             "nejnovější řádek: (prázdný strom)"),
              std::string::npos);
}

// A key stands before --help on purpose: the usage must still be printed, on standard output and
// with status 0, instead of a page for that key.
TEST(page_tools, print_their_usage_with_help)
{
    for (const char *tool : {TREE_PAGE_PATH, LIST_PAGE_PATH}) {
        const program_run run = run_built({tool, "5", "--help"});
        EXPECT_EQ(run.status, 0) << tool;
        EXPECT_EQ(run.err, "") << tool;
        EXPECT_EQ(run.out.rfind("usage: ", 0), 0U) << run.out;
        EXPECT_NE(run.out.find("--recording=FILE"), std::string::npos) << run.out;
        // The most of a recording and of a module that it reads.
        EXPECT_NE(run.out.find("at most 65536 bytes"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("at most 1048576 bytes"), std::string::npos) << run.out;
    }
}

TEST(tree_page, keys_of_ones_own_and_a_refused_push)
{
    const std::string rule = std::string(48, '-') + "\n";
    // What the output begins with before any key is listed: the line for the empty tree, a blank
    // line and a rule of 48 dashes. The Czech letters are written as their UTF-8 bytes, as the
    // trace holds them.
    const std::string start = "(pr\xC3\xA1zdn\xC3\xBD strom)\n\n" + rule;
    const program_run chain = run_built({TREE_PAGE_PATH, "--json", "1", "2", "3"});
    ASSERT_EQ(chain.status, 0) << chain.err;
    EXPECT_NE(chain.out.find("\"keys\":[1,2,3]"), std::string::npos) << chain.out;
    // Ascending keys make a chain of right sons, so each is one level deeper and indented by two
    // more spaces: 1 at level 0, 2 at level 1, 3 at level 2. The listing is expected twice, once
    // from the recursion and once from the walk with its own stack.
    const std::string listing = "1\n  2\n    3\n";
    // The quotes on both sides make this the whole output at some step, not merely a part of it.
    EXPECT_NE(chain.out.find("\"output\":\"" +
                             as_text_stream_json(start + listing + rule + listing + rule) + "\""),
              std::string::npos)
        << chain.out;

    // The walk pushes 5 to go down to 3, prints 3, then pops and prints 5. The second push, of 5
    // again on the way to 8, is the refused one, so the message stands where 8 would have been.
    // The run still ends with status 0, because a refused push is what was asked for.
    const program_run refused =
        run_built({TREE_PAGE_PATH, "--json", "--refuse-push=2", "5", "3", "8"});
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_NE(refused.out.find(as_text_stream_json(rule +
                                                   "  3\n5\nNedostatek pam\xC4\x9Bti pro "
                                                   "vyps\xC3\xA1n\xC3\xAD stromu.\n" +
                                                   rule) +
                               "\""),
              std::string::npos)
        << refused.out;
}

// The count in the answer depends on the keys: 2 1 make 1 push and 7 alone makes none, while a
// list has one insertion for each key. The rows also cover the wording for one and for several, as
// "1 push" against "0 pushes" and "there is 1 insertion" against "there are 2 insertions".
TEST(page_tools, answer_a_refusal_past_the_last_as_json_under_json)
{
    struct past_last {
        std::vector<std::string> argv;
        std::string line;
        std::string json; // its "refused"
    };
    // In each row --json must be the second element, since the loop below removes it by its
    // position.
    const past_last cases[] = {
        {{TREE_PAGE_PATH, "--json", "--refuse-push=4", "2", "1"},
         "tree_page: --refuse-push=4: the walk of these keys makes 1 push\n",
         "{\"option\":\"--refuse-push\",\"asked\":\"4\",\"count\":1}"},
        {{TREE_PAGE_PATH, "--json", "--refuse-push=last", "7"},
         "tree_page: --refuse-push=last: the walk of these keys makes 0 pushes\n",
         "{\"option\":\"--refuse-push\",\"asked\":\"last\",\"count\":0}"},
        {{LIST_PAGE_PATH, "--json", "--refuse-insertion=3", "1", "2"},
         "list_page: --refuse-insertion=3: there are 2 insertions\n",
         "{\"option\":\"--refuse-insertion\",\"asked\":\"3\",\"count\":2}"},
        {{LIST_PAGE_PATH, "--json", "--refuse-insertion=2", "7"},
         "list_page: --refuse-insertion=2: there is 1 insertion\n",
         "{\"option\":\"--refuse-insertion\",\"asked\":\"2\",\"count\":1}"},
    };
    for (const past_last &c : cases) {
        const program_run run = run_built(c.argv);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, as_text_stream(c.line));
        // The third argument is the "refused" object, which gives the option, the number as it was
        // typed and the count there really is. "last" therefore stays a string, and so does "4".
        EXPECT_EQ(run.out, json_refusal(2, c.line.substr(0, c.line.size() - 1), c.json));
        // Without --json, the line alone.
        std::vector<std::string> page = c.argv;
        // Drops --json and keeps everything else, so the two runs differ in that option alone.
        page.erase(page.begin() + 1);
        const program_run plain = run_built(page);
        EXPECT_EQ(plain.status, 2);
        EXPECT_EQ(plain.out, "");
    }
}

TEST(page_tools, write_the_traces_version_its_tools_facts_and_flags_as_booleans)
{
    const program_run tree = run_built({TREE_PAGE_PATH, "--json", "2", "1"});
    ASSERT_EQ(tree.status, 0);
    // Compared as a prefix of the trace, so the order of the fields counts as well as their
    // values. A change to the tool's limits, its variable's name or the version has to be made
    // here too.
    EXPECT_EQ(
        tree.out.rfind("{\"version\":1,\"tool\":{\"name\":\"tree_page\",\"option\":\"--refuse-"
                       "push\",\"mostKeys\":40,\"keyDigits\":10,\"leastKey\":-2147483648,"
                       "\"greatestKey\":2147483647,\"countDigits\":9,\"programs\":["
                       "\"treeprint\"],\"refuseVariable\":\"RECORDING_REFUSE\",\"refuseKind\":"
                       "\"cell\",\"drawnKeys\":{\"least\":0,\"greatest\":49}},\"inBrowser\":false,",
                       0),
        0U)
        << tree.out.substr(0, 300);
    // Both values must occur in the trace of two keys, and the next check makes sure that the flag
    // is not written as a number.
    EXPECT_NE(tree.out.find("\"linked\":true"), std::string::npos);
    EXPECT_NE(tree.out.find("\"linked\":false"), std::string::npos);
    EXPECT_EQ(tree.out.find("\"linked\":0"), std::string::npos);
    // The second of two insertions is refused, so this one run has both an item that was linked,
    // the first, and a step whose "refused" is true. The list's tool has no range of drawn keys,
    // hence the null.
    const program_run list =
        run_built({LIST_PAGE_PATH, "--json", "--refuse-insertion=2", "2", "1"});
    ASSERT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("\"mostKeys\":20"), std::string::npos);
    EXPECT_NE(list.out.find("\"programs\":[\"chainplace\",\"chainsplice\"],\"refuseVariable\":"
                            "\"RECORDING_REFUSE\",\"refuseKind\":\"item\",\"drawnKeys\":null}"),
              std::string::npos);
    EXPECT_NE(list.out.find("\"refused\":true"), std::string::npos);
    EXPECT_NE(list.out.find("\"linked\":true"), std::string::npos);
}

// Czech takes one form for 1, another for 2 to 4 and a third from 5 on, and the verb changes with
// it: "čeká ještě 1", "čekají ještě 2", "čeká ještě 5". The runs are chosen so that each form
// appears.
TEST(page_tools, count_in_czech_in_every_form)
{
    // A descending run: the recursion's depth grows by one at each line.
    const program_run tree = run_built({TREE_PAGE_PATH, "--json", "6", "5", "4", "3", "2", "1"});
    ASSERT_EQ(tree.status, 0) << tree.err;
    for (const char *said :
         {"čekají už jen print_tree_rek a main", "čeká ještě 1 volání print_tree_rek0",
          "čekají ještě 2 volání print_tree_rek0", "čekají ještě 4 volání print_tree_rek0",
          "čeká ještě 5 volání print_tree_rek0", "s odsazením o 1 úroveň", "s odsazením o 3 úrovně",
          "s odsazením o 5 úrovní", "tree_free uvolnil všech 6 uzlů."})
        EXPECT_NE(tree.out.find(said), std::string::npos) << said;
    // Three nodes take the form for 2 to 4, where the six above take the form from 5 on. A single
    // node, below, is named without any number.
    const program_run three = run_built({TREE_PAGE_PATH, "--json", "2", "1", "3"});
    EXPECT_NE(three.out.find("tree_free uvolnil všechny 3 uzly."), std::string::npos);
    const program_run one = run_built({TREE_PAGE_PATH, "--json", "7"});
    EXPECT_NE(one.out.find("tree_free uvolnil jediný uzel stromu."), std::string::npos);
    // The same two plural forms for the list's items: 2 and then 5.
    const program_run list = run_built({LIST_PAGE_PATH, "--json", "1", "2"});
    EXPECT_NE(list.out.find("freeList uvolnil všechny 2 prvky."), std::string::npos);
    const program_run longer = run_built({LIST_PAGE_PATH, "--json", "1", "2", "3", "4", "5"});
    EXPECT_NE(longer.out.find("freeList uvolnil všech 5 prvků."), std::string::npos);
}

// Text with every offset "+0x…" in place of its digits: where a block lies is
// the heap's, what a caption says of it is not.
std::string without_offsets(const std::string &text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        // compare clips its length at the end of the text, so a "+" among the last characters is
        // compared as it is and copied like any other.
        if (text.compare(at, 3, "+0x") != 0) {
            out += text[at++];
            continue;
        }
        out += "+0x…";
        at += 3;
        // Skips all hex digits that follow, however many: "(+0x1a40)" becomes "(+0x…)". The cast
        // is needed because isxdigit is undefined for negative values, and the bytes of Czech
        // letters are negative where char is signed.
        while (at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) != 0)
            ++at;
    }
    return out;
}

// Each row runs a tool on keys that bring about one situation and looks for its caption in both
// languages. The rows come in near pairs, so a caption that ignored the situation would fail one
// of them: 5 3 has only a left subtree, 5 8 only a right one, 5 3 8 both.
TEST(page_tools, say_what_is_true_of_the_step_in_both_languages)
{
    struct said {
        std::vector<std::string> argv;
        std::string en;
        std::string cs;
    };
    const said cases[] = {
        // tree_free frees what subtrees the node has first, no more.
        {{TREE_PAGE_PATH, "--json", "5", "3"},
         "tree_free frees the node 5 (+0x…), after its left subtree.",
         "tree_free uvolní uzel 5 (+0x…), až po jeho levém podstromu."},
        {{TREE_PAGE_PATH, "--json", "5", "8"},
         "tree_free frees the node 5 (+0x…), after its right subtree.",
         "tree_free uvolní uzel 5 (+0x…), až po jeho pravém podstromu."},
        {{TREE_PAGE_PATH, "--json", "5", "3", "8"},
         "tree_free frees the node 5 (+0x…), after both its subtrees.",
         "tree_free uvolní uzel 5 (+0x…), až po obou jeho podstromech."},
        // The root's line, at level 0.
        {{TREE_PAGE_PATH, "--json", "5", "3"},
         "print_node writes 5 unindented; ",
         "print_node vypíše 5 bez odsazení; "},
        // The node the walk goes down to is named as the node, then as the son.
        {{TREE_PAGE_PATH, "--json", "5", "3"},
         "push 5, and down to its left son 3.",
         "Průchod uloží 5 na zásobník (push) a jde dolů k uzlu 3, jeho levému synovi."},
        {{TREE_PAGE_PATH, "--json", "5", "8"},
         "push 5, and down to its right son 8.",
         "Průchod uloží 5 na zásobník (push) a jde dolů k uzlu 8, jeho pravému synovi."},
        // setjmp is a call: "které" is the call's; the run goes on there.
        {{TREE_PAGE_PATH, "--json", "--refuse-push=2", "5", "3", "8"},
         "the run goes back to the setjmp in print_tree.",
         "běh se vrátí k volání setjmp v print_tree."},
        {{TREE_PAGE_PATH, "--json", "--refuse-push=2", "5", "3", "8"},
         "longjmp lands at the setjmp, which now returns 1",
         "Po longjmp běh pokračuje u volání setjmp, které teď vrátí 1"},
        // The last pop finds the stack empty: depth goes below 0.
        {{TREE_PAGE_PATH, "--json", "5", "3"},
         "pop_node lowers depth also when the stack is empty: -1.",
         "pop_node sníží depth i při prázdném zásobníku: na -1."},
        // Past an item not greater, the walk goes on along its link.
        {{LIST_PAGE_PATH, "--json", "1", "2", "3"},
         ", so it goes on along the link.",
         ", hledání tedy pokračuje po jeho ukazateli link."},
        // The new item's link named as the code names it.
        {{LIST_PAGE_PATH, "--json", "1"},
         "(*item)->link = link: the new item's link is NULL.",
         "(*item)->link = link: ukazatel link nového prvku je NULL."},
        {{LIST_PAGE_PATH, "--json", "1"},
         "Derived: the link already held this value, so the recording shows no store.",
         "Odvozeno: ukazatel link už tuto hodnotu obsahoval, záznam proto žádný zápis neukazuje."},
        // Every insertion refused: freeList has nothing to release.
        {{LIST_PAGE_PATH, "--json", "--refuse-insertion=1", "1"},
         "freeList has released nothing: the list is empty.",
         "freeList nic neuvolnil: seznam je prázdný."},
    };
    for (const said &c : cases) {
        const program_run run = run_built(c.argv);
        ASSERT_EQ(run.status, 0) << run.err;
        // The expected captions have "+0x…" for every address, so the output has to be brought to
        // the same form before the search.
        const std::string out = without_offsets(run.out);
        EXPECT_NE(out.find(c.en), std::string::npos) << c.en;
        EXPECT_NE(out.find(c.cs), std::string::npos) << c.cs;
    }
}

TEST(list_page, refuses_a_bad_argument_and_writes_both_programs_lines)
{
    // The keys 0 to 20 are 21, one more than a list's page takes, so "20" is named. The path goes
    // in first because run_built takes the program as the first element.
    std::vector<std::string> too_many = {LIST_PAGE_PATH};
    for (int i = 0; i <= 20; ++i)
        too_many.push_back(std::to_string(i));
    const program_run refused = run_built(too_many);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              as_text_stream("list_page: \"20\": a page draws at most 20 keys legibly\n"));
    // This option belongs to tree_page; the list's own is --refuse-insertion.
    EXPECT_EQ(run_built({LIST_PAGE_PATH, "--refuse-push=1"}).status, 2);
    // Without keys the page shows the programs' own run of five insertions, so the sixth does not
    // exist.
    const program_run beyond = run_built({LIST_PAGE_PATH, "--refuse-insertion=6"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.err,
              as_text_stream("list_page: --refuse-insertion=6: there are 5 insertions\n"));

    const program_run run = run_built({LIST_PAGE_PATH, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole list is written after each insertion, each key right-aligned in five columns. The
    // keys come in the order 10 20 30 5 25: 5 goes to the head in the fourth step and 25 between
    // 20 and 30 in the last. Both programs must write the same lines.
    const std::string lines =
        "\"" +
        as_text_stream_json("(pr\xC3\xA1zdn\xC3\xBD)\n   10\n   10   20\n   10   20   30\n"
                            "    5   10   20   30\n    5   10   20   25   30\n") +
        "\"";
    EXPECT_NE(run.out.find("\"chainplace\":" + lines), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"chainsplice\":" + lines), std::string::npos);
}

// Whether a tool's one line of error names a file and ends with what.
// (The name is as the system spells it: on Windows in the ANSI code page.)
void expect_file_error(const program_run &run, const std::string &tool, const std::string &what)
{
    // A file that cannot be used gives status 1, where a bad argument gives 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind(tool + ": ", 0), 0U) << run.err;
    const std::string end = as_text_stream(": " + what + "\n");
    // The sizes are unsigned, so with a shorter message the subtraction below would wrap round and
    // substr would throw. This assertion leaves only this helper; the calling test goes on.
    ASSERT_GE(run.err.size(), end.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end);
    // The first newline must also be the last character. If there is none, find returns npos,
    // which does not match either.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line";
}

TEST(page_tools, a_recording_is_read_or_refused_with_one_line)
{
    const scratch not_one("recording");
    ASSERT_TRUE(write_file(not_one.path(), "not a recording"));
    expect_file_error(run_built({TREE_PAGE_PATH, "--recording=" + not_one.path()}), "tree_page",
                      "not a recording");
    // A real recording, but of the wrong program: it is read well enough for tree_page to name
    // chainplace in its refusal. The same file then serves for the checks of list_page.
    const scratch list("recording");
    run_built({CHAINPLACE_RECORDED_PATH}, {{"RECORDING", list.path()}});
    expect_file_error(run_built({TREE_PAGE_PATH, "--recording=" + list.path()}), "tree_page",
                      "a recording of \"chainplace\", not of treeprint");
    // The list's page draws two programs, so one recording is an incomplete set of arguments and
    // not a bad file, hence status 2 here.
    const program_run one = run_built({LIST_PAGE_PATH, "--recording=" + list.path()});
    EXPECT_EQ(one.status, 2);
    EXPECT_EQ(one.err, as_text_stream(
                           "list_page: give the recordings of both chainplace and chainsplice\n"));
    // Two recordings of the same program do not make up the pair either.
    const program_run twice =
        run_built({LIST_PAGE_PATH, "--recording=" + list.path(), "--recording=" + list.path()});
    EXPECT_EQ(twice.status, 2);
}

// A module (here a stand-in of a few lines) goes into its own script
// element whole, once, after the script that runs typed keys and before the
// page's script; a page without one carries neither. A module that would end
// that element early, or that cannot be read, is refused.
TEST(page_tools, put_a_module_into_the_page_or_refuse_it_with_one_line)
{
    // The text holds "<", "&&", both kinds of quotes and a closing "</p>", which a page that
    // escaped the module would change. It must come through as it is, because a script element's
    // content is not unescaped.
    const std::string module = "function makePageModule() { return 'a < b && \"</p>\"'; }\n"
                               "const pageModuleWasm = \"H4sI\";\n";
    const scratch file("module.js");
    ASSERT_TRUE(write_file(file.path(), module));
    for (const char *tool : {TREE_PAGE_PATH, LIST_PAGE_PATH}) {
        const program_run run = run_built({tool, "--module=" + file.path()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::size_t element = run.out.find("<script id=\"module\">");
        const std::size_t live = run.out.find("function startLive(");
        // The module is searched for together with the closing tag, so nothing may stand between
        // its last line and the end of its element.
        const std::size_t at = run.out.find(as_text_stream(module + "</script>"));
        ASSERT_NE(at, std::string::npos) << tool << ": the module and its element's end";
        // The order is the element's start, the script for typed keys, then the module. A missing
        // piece fails here too, since npos is greater than any real position.
        EXPECT_LT(element, live) << tool;
        EXPECT_LT(live, at) << tool;
        EXPECT_EQ(run.out.find(as_text_stream(module), at + 1), std::string::npos)
            << tool << ": the module twice";
        EXPECT_LT(at, run.out.find("const TRACE = "))
            << "the module comes before the page's script";
        const program_run without = run_built({tool});
        EXPECT_NE(without.out.find(as_text_stream("<script id=\"module\">\n</script>")),
                  std::string::npos)
            << "a page without a module has its element empty";
        // Without a module there is nothing to run typed keys with, so the script that would do it
        // must be left out as well.
        EXPECT_EQ(without.out.find("function startLive("), std::string::npos) << tool;
    }
    // Browsers match the closing tag without regard to case, so the upper-case form would end the
    // element just the same and has to be refused too.
    const scratch ending("module.js");
    ASSERT_TRUE(write_file(ending.path(), "const end = '</SCRIPT>';\n"));
    expect_file_error(run_built({TREE_PAGE_PATH, "--module=" + ending.path()}), "tree_page",
                      "the module holds \"</script\", which would end its element early");
    // After "<!--" and a "<script" inside a script element, a browser no longer takes the next
    // "</script>" as the element's end, so what follows in the page would be read as part of the
    // module.
    const scratch hiding("module.js");
    ASSERT_TRUE(write_file(hiding.path(), "const hide = '<!--<script>';\n"));
    expect_file_error(run_built({LIST_PAGE_PATH, "--module=" + hiding.path()}), "list_page",
                      "the module holds \"<!--\", which could hide the page's script from the "
                      "browser");
    expect_file_error(run_built({LIST_PAGE_PATH, "--module=no-such-module.js"}), "list_page",
                      "cannot read \"no-such-module.js\"");
}

#ifndef _WIN32
// Run only where there is a device that is always full. As that is never Windows, the expected
// lines are compared without as_text_stream.
TEST(page_tools, what_cannot_be_written_whole_is_an_error_however_small)
{
    // A small text stays in the output's buffer: only its flush finds the disk full.
    const std::vector<std::vector<std::string>> runs = {
        {TREE_PAGE_PATH}, {TREE_PAGE_PATH, "--help"}, {LIST_PAGE_PATH, "--help"}, {LIST_PAGE_PATH}};
    for (const std::vector<std::string> &argv : runs) {
        const program_run run = run_built(argv, {}, stdout_target::dev_full);
        EXPECT_EQ(run.status, 1) << argv.back();
        // argv[0] tells which tool ran, and the last element what it was writing: "--help" for the
        // usage, otherwise the path itself, which stands for a page.
        const std::string tool = argv[0] == TREE_PAGE_PATH ? "tree_page" : "list_page";
        EXPECT_EQ(run.err, tool + ": cannot write " +
                               (argv.back() == "--help" ? "its usage" : "the page") + "\n");
    }
    // The trace, and a refusal answered as JSON: each is named.
    const program_run trace =
        run_built({TREE_PAGE_PATH, "--json", "5"}, {}, stdout_target::dev_full);
    EXPECT_EQ(trace.status, 1);
    EXPECT_EQ(trace.err, "tree_page: cannot write the trace\n");
    // The refusal keeps its own status, 2, although its JSON could not be written. Standard error
    // is not the full device, so both lines arrive there, the refusal first and then the failed
    // write.
    const program_run refusal =
        run_built({LIST_PAGE_PATH, "--json", "--refuse-insertion=9"}, {}, stdout_target::dev_full);
    EXPECT_EQ(refusal.status, 2);
    EXPECT_EQ(refusal.err, "list_page: --refuse-insertion=9: there are 5 insertions\n"
                           "list_page: cannot write the refusal as JSON\n");
}
#endif

} // namespace
