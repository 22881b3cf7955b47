#ifndef PAGES_PAGE_WRITER_H
#define PAGES_PAGE_WRITER_H

#include "explain/variables.h"
#include "record/code_line.h"
#include "record/recording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the page tools share: their arguments, the trace as JSON, and the
// page made of a template with its style, script and trace inlined.

// A step's one-sentence caption, in English and in Czech.
struct page_caption {
    std::string en;
    std::string cs;
};

struct page_arguments {
    std::vector<std::int32_t> keys;      // empty: the program's own
    std::vector<std::string> recordings; // --recording=FILE, in order
    std::vector<int> recording_at;       // the index in argv of each
    std::string module;                  // --module=FILE: the pages' module
    int module_at = 0;                   // the index in argv of --module
    long refuse = 0;                     // the allocation refused; 0: none
    bool refuse_last = false;
    bool json = false; // write the trace, not the page
};

// What a tool reads: its name, its usage (printed by --help), its option
// that refuses an allocation ("--refuse-push") and what that counts ("a
// push"), and how many --recording options it takes at most.
struct page_tool {
    const char *name;
    const char *usage;
    const char *option;
    const char *what;
    std::size_t most_recordings;
    std::size_t most_keys;
    const char *programs; // the programs whose runs the page shows, by a space
    record_kind refuses;  // the blocks the option refuses, as a recording's refusal names them
    int draws;            // the programs draw their keys from 0 to draws - 1; 0: they draw none
};

// The syntax of an argument: a key is an optional minus and at most
// key_digits digits within 32 bits; a count at most count_digits digits,
// from 1.
constexpr int key_digits = 10;
constexpr int count_digits = 9;

// The version of the trace the tools write (doc/trace.md).
constexpr long trace_version = 1;

enum class arguments_read { go, help, bad };

class json_writer;

// Reads [--help] [--recording=FILE] [OPTION=N|last] [--module=FILE] [--json]
// [KEY...]. On a bad argument (a word, a number beyond a 32-bit key, an empty
// one, one with a sign or a space before its digits, more than most keys, a
// count below 1, a count given twice, the option without "=", keys beside a
// recording, a module named twice or with no file)
// refuses it (refuse_run: one line naming it, under --json also as JSON)
// and returns bad; on --help returns help.
arguments_read read_arguments(const page_tool &tool, int argc, char **argv, page_arguments &args);

// The trace's version and the facts of the tool that a page's script takes
// from its trace rather than restating them: "version", "tool" (its name,
// option, most keys, the syntax of keys and counts, the programs, the
// recorder's refusal and the keys the programs draw) and "inBrowser" (the
// tool runs in the pages' module).
void write_tool_facts(json_writer &out, const page_tool &tool);

// The most of a file a tool reads: a recording, a few times what a run of
// the most keys makes (treeprint's eleven some 5 KB, 40 keys some 20 KB,
// 20 of the list's 8 KB); the pages' module, a few times its size (about
// 160 KB).
constexpr std::size_t most_recording_bytes = std::size_t{64} << 10;
constexpr std::size_t most_module_bytes = std::size_t{1} << 20;

// A refusal past the last allocation of its kind that the run makes: the
// option's value as given ("9", "last") and how many the run makes.
struct past_last {
    std::string asked;
    long count;
};

// Says why a tool refuses its run, and returns status: "TOOL: why" on
// standard error and, under --json (json), on standard output
// {"version", "status", "error"}, error the line without its end, with
// "refused": {"option", "asked", "count"} for a refusal past the last
// (doc/trace.md, "A refusal").
int refuse_run(const page_tool &tool, bool json, const std::string &why, int status,
               const past_last *past = nullptr);

// Refuses a refusal past the last allocation of its kind that the run
// makes, "OPTION=asked: why", as refuse_run does. Returns 2.
int refuse_past_last(const page_tool &tool, bool json, const std::string &asked, long count,
                     const std::string &why);

// Whether --json stands among a tool's arguments.
bool wants_json(int argc, char **argv);

// Prints the tool's usage to standard output: 0, or 1 when it cannot.
int print_usage(const page_tool &tool);

// Reads the file named by argv[index] (path), in binary, whole: what
// ("recording") is what it holds, most the most it may. False with *fault
// saying why when it cannot be read or holds more, of which no more than
// most + 1 bytes are read. On Windows the name is the argument's wide form:
// the narrow one is in the ANSI code page, which may lack letters of the
// name.
bool read_argument_file(int index, const std::string &path, std::size_t most, const char *what,
                        std::string &bytes, std::string *fault);

// A JSON text written value by value; keys and commas are placed for it.
// No string holds a line break as it is (string writes "\u000a"), so the
// text is one line but where open_lines puts its values one a line.
class json_writer {
public:
    json_writer &open_object();
    json_writer &open_array();
    // An array whose values each stand on a line of their own, "[" and "]"
    // on the lines before and after them: a reader can find its values by
    // the line breaks alone.
    json_writer &open_lines();
    json_writer &close();
    json_writer &key(const char *name);
    json_writer &number(long value);
    json_writer &null();
    json_writer &boolean(bool value);
    json_writer &string(const std::string &utf8);
    const std::string &text() const { return text_; }

private:
    void before_value();
    std::string text_;
    std::vector<char> closers_; // per open container: '}' or ']'
    std::vector<bool> first_;   // per open container: no value in it yet
    std::vector<bool> lines_;   // per open container: its values one a line
    bool after_key_ = false;
};

// A count in Czech: n and the noun's form that goes with it, one for 1, few
// for 2 to 4, many for 0 and 5 on ("1 uzel", "3 uzly", "5 uzlů").
std::string czech_count(std::size_t n, const char *one, const char *few, const char *many);

// The form alone, as a verb or adjective agreeing with such a count takes it.
const char *czech_form(std::size_t n, const char *one, const char *few, const char *many);

// The last line of text that holds more than its line end, without it;
// "" when there is none. What a page without script shows of the output.
std::string newest_line(const std::string &text);

// An offset from a run's lowest block as the pages write it: "+0x60".
std::string offset_text(long offset);

// A step's variables as JSON: [{"name", "value", "indeterminate"}].
void write_variables(json_writer &out, const std::vector<step_variable> &variables);

// The programs' Kamenický bytes as UTF-8 (the letters they use; any other
// byte above 127 as U+FFFD).
std::string utf8_of_kamenicky(const std::string &bytes);

// What a page is made of: the shell all pages share (page.html), the
// page's own body file (a comment line, its note, "<!-- body -->", its
// panels), style, script and trace.
struct page_parts {
    std::string shell;
    std::string body;
    std::string style;
    std::string script;
    std::string trace_json;
    std::string module; // the pages' module (pages/live) and live.js, or empty
};

// A page's script as a page carries it: without the lines that hold a
// comment alone (a // comment, or a /* */ comment from the start of a line
// to the end of one), which the script's files keep for the next reader,
// and without the indentation of the others. Every line of code stays as it
// is but its indentation, a comment after code too. The files hold no
// string that runs over lines, so such a line is always a comment, and an
// indentation is never a string's. The page's style goes through it too:
// its comments are /* */ alone, and no line of it starts with //.
std::string script_without_comment_lines(const std::string &script);

// A trace as a page carries it: where its "steps" stand one a line
// (json_writer::open_lines) and each is an object of the same keys in the
// same order, each step is written as the array of its values alone, and
// "stepKeys", the keys, stands before "steps" (a page's script makes the
// objects again before it reads them). Most of a page's trace is the keys
// of its steps, written once here rather than at every step. A trace of
// another shape is returned as it is.
std::string trace_with_step_rows(const std::string &trace);

// Puts into parts.module the module that --module names (args.module; none:
// nothing) after live, the pages' script that runs keys typed into a page
// with it. False with *fault saying why when the file cannot be read or
// holds more than most_module_bytes.
bool add_module(const page_arguments &args, const std::string &live, page_parts &parts,
                std::string *fault);

// What a browser without script lists of a step: its caption in both
// languages and, as plain text, what the step shows.
struct page_step {
    page_caption caption;
    std::string shows;
};

// The page: the shell with every {{TITLE}} (English), {{TITLE_CS}},
// {{NOTE}}, {{BODY}}, {{STYLE}}, {{SCRIPT}}, {{TRACE}}, {{MODULE}} and
// {{STEPS}} (each step as a list item, for a browser without script) filled
// in, each once: what a slot is filled with is not read for slots. False
// with *fault saying why when the body has no "<!-- body -->" line, the
// shell an unknown slot, or the module, in any case, a "</script" that
// would end its element early, or a "<!--" or "<script" that could hide the
// rest of the page from the browser.
bool make_page(const page_parts &parts, const page_caption &title,
               const std::vector<page_step> &steps, std::string &page, std::string *fault);

// One function of a source file: its lines from its definition's first line
// to its closing brace.
struct source_function {
    std::string name;
    std::string file;
    std::size_t first = 0; // the first line's number in the file, from 1
    std::vector<std::string> lines;
};

// The functions a page's code panel shows and the lines its steps
// highlight. A function or a line that cannot be found is a fault, never a
// silent miss: the tool that reads the sources stops on it.
struct source_index {
    std::vector<source_function> functions;
    std::string fault; // the first one

    // Adds the nth (from 0) definition of name in text, the file's bytes: a
    // line at the start of which a type stands before "name(", not ending
    // in ";". Returns its index, or -1 with a fault.
    int add(const std::string &file, const std::string &text, const std::string &name, int nth = 0);
    // The index within function of the line that anchor names, or -1 with
    // a fault when the anchor's run of lines does not stand in it once.
    int line(int function, const code_line &anchor);
};

// The functions as JSON: [{"name", "file", "first", "lines"}].
void write_sources(json_writer &out, const source_index &sources);

// The kind of machine the tool was built for, as a page names it: "x86-64
// Linux", "32-bit PowerPC Linux", "64-bit Windows", "32-bit WebAssembly".
std::string platform_name();

// Writes text whole to standard output: 0, or 1 after a line on standard
// error naming what could not be written ("the page", "the trace") when it
// could not (a full disk, a closed output).
int write_whole(const char *tool, const std::string &text, const char *what);

#endif
