// What the page tools share: JSON that cannot end the script it stands in,
// a page made of its parts with each slot filled once, the sources' lines,
// and the arguments.

#include "pages/page_writer.h"
#include "record/quoted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(json_writer, writes_no_less_than_sign_a_script_element_could_end_at)
{
    json_writer out;
    out.open_array().string("</script><!--<script>").string("a\"b\\c\n").number(-7).null().close();
    EXPECT_EQ(out.text(),
              "[\"\\u003c/script>\\u003c!--\\u003cscript>\",\"a\\\"b\\\\c\\u000a\",-7,null]");
}

// open_lines() opens an array that puts a line break after its bracket, after each comma and
// before its closing bracket, while values nested in a line stay unbroken. trace_with_step_rows
// below is tested on steps laid out in the same way, one a line.
TEST(json_writer, puts_the_values_of_lines_one_a_line_and_nothing_else_on_them)
{
    // The lambdas capture nothing, so they convert to plain function pointers and the table can
    // hold them.
    const struct {
        void (*write)(json_writer &);
        const char *text;
    } cases[] = {
        {[](json_writer &out) {
             out.open_object().key("a").number(1).key("s").open_lines();
             out.open_object().key("k").string("x\ny").close().open_array().number(2).close();
             // The first close() ends only the array of lines. The object around it is still open
             // and takes the key z, with the comma written by the writer itself.
             out.close().key("z").null().close();
         },
         "{\"a\":1,\"s\":[\n{\"k\":\"x\\u000ay\"},\n[2]\n],\"z\":null}"},
        {[](json_writer &out) { out.open_lines().close(); }, "[\n]"},
        {[](json_writer &out) { out.open_lines().open_lines().close().close(); }, "[\n[\n]\n]"},
    };
    for (const auto &c : cases) {
        json_writer out;
        c.write(out);
        EXPECT_EQ(out.text(), c.text);
    }
}

// A line goes only when nothing but comment stands on it. A line that stays loses its leading
// spaces and tabs, and a blank line stays as an empty one. The indentation inside a comment that
// is kept is not touched: in the row with f() after a two-line comment, the space before b is
// still there.
TEST(script_without_comment_lines, leaves_out_the_lines_of_comments_alone_and_keeps_all_code)
{
    const struct {
        const char *script;
        const char *carried;
    } cases[] = {
        {"// a line\nconst a = 1;\n    // indented\n", "const a = 1;\n"},
        // Code without its indentation.
        {"if (a) {\n    f();\n\t\tg(); // why\n}\n", "if (a) {\nf();\ng(); // why\n}\n"},
        {"  \n", "\n"},
        // A style's comments, and its rules without their indentation.
        {"/* The page. */\n@media print {\n    body { margin: 0; } /* as printed */\n}\n",
         "@media print {\nbody { margin: 0; } /* as printed */\n}\n"},
        {"/* one\n * two\n */\nf();\n", "f();\n"},
        {"/* global a */\n/* exported b */\n\"use strict\";\n", "\"use strict\";\n"},
        // A comment after code, or code after a comment, keeps its line and
        // the comment's other lines with it.
        {"f(); // why\n", "f(); // why\n"},
        {"/* a */ f();\n", "/* a */ f();\n"},
        {"/* a\n b */ f();\ng();\n", "/* a\n b */ f();\ng();\n"},
        // What only looks like a comment inside code stays.
        {"const url = \"http://x\"; // of the namespace\n",
         "const url = \"http://x\"; // of the namespace\n"},
        {"x = a / b; /* no */\n", "x = a / b; /* no */\n"},
        {"const s = `/*`;\n", "const s = `/*`;\n"},
        // The last line without its end, and a comment never closed.
        {"f();\n// last", "f();\n"},
        {"f();\n/* open\n", "f();\n/* open\n"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(script_without_comment_lines(c.script), c.carried) << c.script;
}

// The rewrite is all or nothing. When the steps are objects with the same keys in the same order,
// the keys move to stepKeys and each step becomes an array, so {"a":2,"b":"y"} turns into [2,"y"].
// One step that differs leaves the whole text as it was, because a row's values can be matched to
// their keys by position alone.
TEST(trace_with_step_rows, writes_the_keys_once_and_each_step_as_its_values)
{
    const struct {
        const char *trace;
        const char *carried;
    } cases[] = {
        {"{\"version\":1,\"steps\":[\n{\"a\":1,\"b\":\"x\"},\n{\"a\":2,\"b\":\"y\"}\n]}",
         "{\"version\":1,\"stepKeys\":[\"a\",\"b\"],\"steps\":[\n[1,\"x\"],\n[2,\"y\"]\n]}"},
        // Values of every kind, and strings holding what delimits values.
        {"{\"steps\":[\n{\"s\":\"a,\\\"b}]\",\"o\":{\"k\":[1,{\"m\":null}]},\"t\":true,\"n\":-3}\n]"
         ",\"z\":0}",
         "{\"stepKeys\":[\"s\",\"o\",\"t\",\"n\"],\"steps\":[\n[\"a,\\\"b}]\",{\"k\":[1,{\"m\":"
         "null}]},true,-3]\n],"
         "\"z\":0}"},
        // Steps of other keys, or of another order, or none: as they are.
        {"{\"steps\":[\n{\"a\":1},\n{\"b\":1}\n]}", "{\"steps\":[\n{\"a\":1},\n{\"b\":1}\n]}"},
        {"{\"steps\":[\n{\"a\":1,\"b\":2},\n{\"b\":2,\"a\":1}\n]}",
         "{\"steps\":[\n{\"a\":1,\"b\":2},\n{\"b\":2,\"a\":1}\n]}"},
        {"{\"steps\":[\n]}", "{\"steps\":[\n]}"},
        {"{\"steps\":[]}", "{\"steps\":[]}"},
        // Lines that are no objects whole: as they are.
        {"{\"steps\":[\n{\"a\":\"open\n]}", "{\"steps\":[\n{\"a\":\"open\n]}"},
        {"{\"steps\":[\n{\"a\":1}", "{\"steps\":[\n{\"a\":1}"},
        {"{\"steps\":[\n[1,2]\n]}", "{\"steps\":[\n[1,2]\n]}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trace_with_step_rows(c.trace), c.carried) << c.trace;
}

// Gives parts that make a page, provided the body holds its marker. The shell names its slots once
// each, and the style, script, trace and module each hold text that looks like a slot. A second
// pass over filled text would therefore change the page and show up in the comparison.
page_parts parts_of(const std::string &body)
{
    return {
        "<title>{{TITLE}}</"
        "title>{{TITLE_CS}}{{NOTE}}|{{BODY}}|{{STYLE}}|{{SCRIPT}}|{{TRACE}}|{{MODULE}}|{{STEPS}}",
        body,
        "css {{TRACE}}",
        "js {{STYLE}}",
        "{\"a\":\"{{BODY}}\"}",
        "module {{SCRIPT}} '<\\/script>'"};
}

TEST(make_page, fills_each_slot_once_and_nothing_it_filled_in)
{
    std::string page;
    std::string fault;
    // The body's first line, its comment, is dropped. What stands between it and the marker line
    // fills NOTE, and what follows the marker fills BODY. The two titles and the step's texts are
    // given unescaped, so that the page can show where escaping happens.
    ASSERT_TRUE(make_page(parts_of("<!-- the comment -->\nnote {{TITLE}}\n<!-- body -->\nbody\n"),
                          {"a < b", "a > b"}, {{{"one & two", "jedna"}, "5 < 8"}}, page, &fault))
        << fault;
    // Titles, step texts and step code come out escaped for HTML, while the note, body, style,
    // script, trace and module go in as they are. The slot names inside those parts must survive
    // unchanged.
    EXPECT_EQ(page,
              "<title>a &lt; b</title>a &gt; bnote {{TITLE}}\n|body\n|css {{TRACE}}|js {{STYLE}}|"
              "{\"a\":\"{{BODY}}\"}|module {{SCRIPT}} '<\\/script>'|<li><p lang=\"en\">one &amp; "
              "two</p><p lang=\"cs\" "
              "class=\"cs\">jedna</p><pre>5 &lt; 8</pre></li>\n");
}

TEST(make_page, refuses_a_body_without_its_marker_or_a_shell_with_an_unknown_slot)
{
    std::string page;
    std::string fault;
    EXPECT_FALSE(
        make_page(parts_of("<!-- the comment -->\nno marker\n"), {"t", "t"}, {}, page, &fault));
    EXPECT_EQ(fault, "the page's body has no \"<!-- body -->\" line below its comment line");
    // These parts are complete, with an empty note and an empty body, so the slot added to the
    // shell is the only thing left to refuse.
    page_parts unknown = parts_of("<!-- c -->\n<!-- body -->\n");
    unknown.shell += "{{OTHER}}";
    EXPECT_FALSE(make_page(unknown, {"t", "t"}, {}, page, &fault));
    EXPECT_EQ(fault, "the page's shell has an unknown slot {{OTHER}}");
    // A module's text that would end its script element, or hide what follows it from the
    // browser, in any case.
    const std::string ends = "the module holds \"</script\", which would end its element early";
    // The message names the lower-case form that was looked for, not the module's own spelling, so
    // the mixed-case row expects the same text as a lower-case one would.
    const auto hides = [](const std::string &what) {
        return "the module holds \"" + what +
               "\", which could hide the page's script from the "
               "browser";
    };
    const struct {
        const char *module;
        std::string fault;
    } modules[] = {
        {"x = '</script>'", ends},
        {"x = '</SCRIPT '", ends},
        {"x = '<!--<script>'", hides("<!--")},
        {"x = '<!--'", hides("<!--")},
        {"x = '<ScRiPt>'", hides("<script")},
    };
    // Parts are built afresh for each row, so that only the module under test can cause the
    // refusal.
    for (const auto &m : modules) {
        page_parts ending = parts_of("<!-- c -->\n<!-- body -->\n");
        ending.module = m.module;
        EXPECT_FALSE(make_page(ending, {"t", "t"}, {}, page, &fault)) << m.module;
        EXPECT_EQ(fault, m.fault);
    }
}

// A text over the limit is quoted as its first 30 and last 30 characters, so 60 x's and a y give
// 30 x's, the gap, then 29 x's and the y. The limit counts characters before escaping. The last
// check follows from it: 60 escapes of 4 bytes are 240, and the quote marks and dots add 7, which
// stays under 250.
TEST(quoted, quotes_at_most_60_characters_with_every_invisible_one_escaped)
{
    const std::string sixty(60, 'x');
    std::string letters;
    for (int i = 0; i < 60; ++i)
        letters += "\xC3\xA1";
    // Bytes that form no valid UTF-8 are escaped one by one as \x and two digits, while a valid
    // but invisible character is written as its code point. The bytes C2 85, for instance, decode
    // to U+0085.
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", "\"\""},
        {sixty, "\"" + sixty + "\""},
        {sixty + "y", "\"" + std::string(30, 'x') + "\"...\"" + std::string(29, 'x') + "y\""},
        // Characters are counted, not bytes: 60 letters of two bytes each are whole.
        {letters, "\"" + letters + "\""},
        {"a\"b\\c\n\x7f", "\"a\\\"b\\\\c\\x0a\\x7f\""},
        // No character: a lone continuation byte, an overlong form, a surrogate, a lead byte
        // past U+10FFFF, a sequence cut at the end.
        {"\x80\xC0\xAF\xED\xA0\x80\xF5\x80\xE2\x80",
         "\"\\x80\\xc0\\xaf\\xed\\xa0\\x80\\xf5\\x80\\xe2\\x80\""},
        // Invisible or control characters; a visible one of four bytes stays.
        {"\xC2\x85\xC2\xAD\xE2\x80\x8F\xE2\x81\xA0\xEF\xBF\xBF\xF0\x9F\x99\x82",
         "\"U+0085U+00ADU+200FU+2060U+FFFF\xF0\x9F\x99\x82\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quoted(c.text), c.quoted) << c.text;
    // However long the text, the quote stays short.
    EXPECT_LT(quoted(std::string(1 << 20, '\x1b')).size(), 60U * 4 + 10);
}

// One takes the first form, two to four the second, and the other numbers tested the third, zero
// included. The whole number decides and not its last digit, so 21 takes the third form although
// it ends in 1.
TEST(czech_count, takes_the_form_that_each_number_asks_for)
{
    const struct {
        std::size_t n;
        const char *text;
    } counts[] = {{0, "0 uzlů"}, {1, "1 uzel"},   {2, "2 uzly"},   {4, "4 uzly"},
                  {5, "5 uzlů"}, {11, "11 uzlů"}, {21, "21 uzlů"}, {40, "40 uzlů"}};
    for (const auto &c : counts)
        EXPECT_EQ(czech_count(c.n, "uzel", "uzly", "uzlů"), c.text);
    // The form comes back as a C string, so the texts are compared and not the pointers.
    EXPECT_STREQ(czech_form(3, "čeká", "čekají", "čeká"), "čekají");
    EXPECT_STREQ(czech_form(7, "čeká", "čekají", "čeká"), "čeká");
}

TEST(source_index, finds_a_definition_and_its_lines_or_says_what_is_missing)
{
    const std::string file = "// f(x) calls g(\n"
                             "int g(int);\n"
                             "int f(int x)\n"
                             "{\n"
                             "    return g(x);\n"
                             "}\n"
                             "\n"
                             "int f(long x)\n"
                             "{\n"
                             "    return g(x) + g(x);\n"
                             "}\n";
    source_index index;
    const int first = index.add("a.cpp", file, "f");
    // The last argument counts the definitions of the same name from 0, so 1 picks the second f.
    const int second = index.add("a.cpp", file, "f", 1);
    ASSERT_EQ(index.fault, "");
    EXPECT_EQ(index.functions[0].first, 3U);
    EXPECT_EQ(index.functions[0].lines,
              (std::vector<std::string>{"int f(int x)", "{", "    return g(x);", "}"}));
    EXPECT_EQ(index.functions[1].first, 8U);
    // The result counts from 0 within the function: its head is 0, the brace 1 and the return 2.
    // Lines are compared without their indentation.
    EXPECT_EQ(index.line(first, {0, "f", {"return g(x);"}, 0}), 2);
    EXPECT_EQ(index.line(second, {0, "f", {"{", "return g(x) + g(x);"}, 1}), 2);
    EXPECT_EQ(index.line(second, {0, "f", {}, 0}), 3) << "the closing brace";
    EXPECT_EQ(index.fault, "");

    EXPECT_EQ(index.line(first, {0, "f", {"return g("}, 0}), -1) << "a part of a line";
    EXPECT_EQ(index.fault,
              "a.cpp: f holds the lines \"return g(\" nowhere, not once, to highlight");
    // The fault is kept in the index, so each further failure gets an index of its own and the
    // message read can only be from that failure.
    source_index twice;
    const int f = twice.add("a.cpp", "int f()\n{\n    g();\n    g();\n}\n", "f");
    EXPECT_EQ(twice.line(f, {0, "f", {"g();"}, 0}), -1);
    EXPECT_EQ(twice.fault, "a.cpp: f holds the lines \"g();\" 2 times, not once, to highlight");
    source_index other;
    EXPECT_EQ(other.add("a.cpp", file, "h"), -1);
    EXPECT_EQ(other.fault, "a.cpp holds no definition of h to show");
}

} // namespace
