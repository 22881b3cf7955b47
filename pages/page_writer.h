#ifndef PAGES_PAGE_WRITER_H
#define PAGES_PAGE_WRITER_H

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
    std::vector<std::int32_t> keys; // empty: the program's own
    long refuse = 0;                // the allocation refused; 0: none
    bool refuse_last = false;
    bool json = false; // write the trace, not the page
};

// A tool's option that refuses an allocation: its name ("--refuse-push")
// and what it counts ("a push").
struct page_refusal {
    const char *option;
    const char *what;
};

// Reads [OPTION=N|last] [--json] [KEY...]. On a bad argument (a word, a
// number beyond a 32-bit key, an empty one, more than most keys, a count
// below 1) writes one line naming it to standard error and returns false.
bool read_arguments(const char *tool, int argc, char **argv, std::size_t most_keys,
                    const page_refusal &refusal, page_arguments &args);

// A JSON text written value by value; keys and commas are placed for it.
class json_writer {
public:
    json_writer &open_object();
    json_writer &open_array();
    json_writer &close();
    json_writer &key(const char *name);
    json_writer &number(long value);
    json_writer &string(const std::string &utf8);
    const std::string &text() const { return text_; }

private:
    void before_value();
    std::string text_;
    std::vector<char> closers_; // per open container: '}' or ']'
    std::vector<bool> first_;   // per open container: no value in it yet
    bool after_key_ = false;
};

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
};

// The page: the shell with every {{TITLE}}, {{NOTE}}, {{BODY}}, {{STYLE}},
// {{SCRIPT}}, {{TRACE}} and {{STEPS}} (each caption as a list item, for a
// browser without script) filled in.
std::string make_page(const page_parts &parts, const std::string &title,
                      const std::vector<page_caption> &captions);

// Writes text whole to standard output: 0, or 1 after a line on standard
// error when it could not (a full disk, a closed output).
int write_whole(const char *tool, const std::string &text);

#endif
