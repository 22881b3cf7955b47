/*
 * Reads a page tool's command line, builds the JSON of its trace and fills the HTML shell that
 * makes a page. read_arguments passes the arguments one by one through a reader into
 * page_arguments, and a refusal goes through refuse_run, which answers on standard error and,
 * under --json, on standard output too. json_writer appends to one text and keeps a stack of open
 * containers, so its calls must nest. source_index collects functions to show, and write_sources
 * emits them in the order they were added. add_module comes before make_page, which checks the
 * module's text and places it with the other parts.
 */
#include "pages/page_writer.h"

#include "explain/listing.h"
#include "record/quoted.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <cwchar>
#include <windows.h>
// shellapi.h needs what windows.h declares.
#include <shellapi.h>
#endif

namespace {

// A count of an option: digits alone, from 1.
bool read_count(const std::string &value, long &n)
{
    // The digits-only test keeps out the sign and the leading spaces that strtol would accept, and
    // the length is bounded before the conversion.
    if (value.empty() || value.size() > static_cast<std::size_t>(count_digits) ||
        value.find_first_not_of("0123456789") != std::string::npos)
        return false;
    n = std::strtol(value.c_str(), nullptr, 10);
    // A value of zeros alone passes the tests above and is turned down here. By then n is already
    // written, so it counts only when the result is true.
    return n >= 1;
}

// A key: an optional minus and digits, within 32 bits.
bool read_key(const std::string &text, std::int32_t &key)
{
    // The index of the first digit: 1 for "-5", 0 for "5". A lone "-" has no more characters than
    // that and is refused, and "--5" is refused because the search from index 1 meets the second
    // minus.
    const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
    if (text.size() == digits || text.size() > digits + key_digits ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // The value is read wide so that one such as 2147483648 is compared here instead of being
    // changed by the cast below.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    key = static_cast<std::int32_t>(value);
    return true;
}

} // namespace

namespace {

// One argument of a page tool read into args: each returns false with
// fault saying why when the argument is bad.
struct argument_reader {
    // Both references are the caller's objects. args is filled as the arguments go by, so after a
    // refusal it still holds whatever came before the bad one.
    const page_tool &tool;
    page_arguments &args;
    bool counted = false; // the refusal option was given
    std::string fault;

    bool bad(const std::string &why)
    {
        // Returning false lets each check record its reason and leave in a single statement.
        fault = why;
        return false;
    }

    // OPTION=N or OPTION=last.
    bool refusal(const std::string &argument, const std::string &value)
    {
        // The flag is tested rather than args.refuse, because OPTION=last leaves that number
        // untouched; OPTION=2 followed by OPTION=last is therefore refused as well.
        if (counted)
            return bad(quoted(argument) + ": " + tool.option + " is given twice");
        counted = true;
        if (value == "last") {
            args.refuse_last = true;
        } else if (!read_count(value, args.refuse)) {
            return bad(quoted(argument) + ": " + tool.option + " takes " + tool.what +
                       "'s number from 1, or last");
        }
        return true;
    }

    // --recording=FILE, argv[at].
    bool recording(const std::string &argument, const std::string &file, int at)
    {
        if (file.empty())
            return bad(quoted(argument) + " names no file");
        // The limit is checked before the file is added, so the list never grows past it.
        // recordings and recording_at grow together: the position at an index belongs to the file
        // at the same index.
        if (args.recordings.size() == tool.most_recordings)
            return bad(quoted(argument) + ": " + tool.name + " reads at most " +
                       std::to_string(tool.most_recordings) +
                       (tool.most_recordings == 1 ? " recording" : " recordings"));
        args.recordings.push_back(file);
        args.recording_at.push_back(at);
        return true;
    }

    // --module=FILE, argv[at].
    bool module(const std::string &argument, const std::string &file, int at)
    {
        // An args.module that is not empty means the option was seen before, which is why an empty
        // name must be refused here too.
        if (file.empty() || !args.module.empty())
            return bad(quoted(argument) + ": give --module=FILE once");
        args.module = file;
        args.module_at = at;
        return true;
    }

    // A key.
    bool key(const std::string &argument)
    {
        std::int32_t key = 0;
        if (!read_key(argument, key))
            return bad(quoted(argument) + " is not a key: a key is an integer from " +
                       std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX) +
                       " (--help lists the options)");
        args.keys.push_back(key);
        // The key is added first and the size tested after, so exactly most_keys keys are
        // accepted: with a limit of 3, the fourth makes the size 4 and is refused.
        if (args.keys.size() > tool.most_keys)
            return bad(quoted(argument) + ": a page draws at most " +
                       std::to_string(tool.most_keys) + " keys legibly");
        return true;
    }

    // Any argument but --help, argv[at].
    bool argument(const std::string &argument, int at)
    {
        const std::string refuse = std::string(tool.option) + "=";
        const std::string recording_is = "--recording=";
        const std::string module_is = "--module=";
        // The bare option is caught before the other tests; otherwise it would reach key() and be
        // refused as not being a key, which hides the missing "=".
        if (argument == tool.option)
            return bad(std::string(tool.option) + " takes its count after \"=\": write " +
                       tool.option + "=N or " + tool.option + "=last");
        if (argument.rfind(refuse, 0) == 0)
            return refusal(argument, argument.substr(refuse.size()));
        // For a tool that takes no recordings the option is not recognised at all: it falls
        // through to key() and is refused there like any unknown word.
        if (argument.rfind(recording_is, 0) == 0 && tool.most_recordings > 0)
            return recording(argument, argument.substr(recording_is.size()), at);
        if (argument.rfind(module_is, 0) == 0)
            return module(argument, argument.substr(module_is.size()), at);
        if (argument == "--json") {
            args.json = true;
            return true;
        }
        // Everything unrecognised is tried as a key, since a negative key also begins with a minus
        // and cannot be told from an option by that alone.
        return key(argument);
    }
};

} // namespace

bool wants_json(int argc, char **argv)
{
    // Starts at 1 because argv[0] is the program's name. The match is exact, and nothing else on
    // the line is judged, so this can run before the arguments are read.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--json") == 0)
            return true;
    return false;
}

arguments_read read_arguments(const page_tool &tool, int argc, char **argv, page_arguments &args)
{
    // A refusal of an argument before --json is answered as JSON too.
    const bool json = wants_json(argc, argv);
    argument_reader reader{tool, args, false, {}};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // --help takes effect where it stands: a bad argument before it is refused first, while
        // anything after it is not looked at.
        if (argument == "--help")
            return arguments_read::help;
        if (!reader.argument(argument, i)) {
            refuse_run(tool, json, reader.fault, 2);
            return arguments_read::bad;
        }
    }
    // This can be judged only after the loop, as the options may come in any order. The counted
    // flag covers both OPTION=N and OPTION=last; --json and --module may go with a recording.
    if (!args.recordings.empty() && (!args.keys.empty() || reader.counted)) {
        refuse_run(tool, json,
                   std::string("a recording is a run of its own: give it without keys or ") +
                       tool.option,
                   2);
        return arguments_read::bad;
    }
    return arguments_read::go;
}

int print_usage(const page_tool &tool) { return write_whole(tool.name, tool.usage, "its usage"); }

void write_tool_facts(json_writer &out, const page_tool &tool)
{
    // The caller must have an object open, since the facts are written as members of it and that
    // object is left open.
    out.key("version").number(trace_version);
    out.key("tool").open_object();
    out.key("name").string(tool.name);
    out.key("option").string(tool.option);
    out.key("mostKeys").number(static_cast<long>(tool.most_keys));
    out.key("keyDigits").number(key_digits);
    out.key("leastKey").number(INT32_MIN);
    out.key("greatestKey").number(INT32_MAX);
    out.key("countDigits").number(count_digits);
    out.key("programs").open_array();
    const std::string programs = tool.programs;
    // Splits the names at single spaces: for "ab cd" the first end is 2 and gives "ab", then at is
    // 3, end is the size 5 and gives "cd", and at becomes 6, which ends the loop.
    for (std::size_t at = 0; at < programs.size();) {
        std::size_t end = programs.find(' ', at);
        end = end == std::string::npos ? programs.size() : end;
        out.string(programs.substr(at, end - at));
        at = end + 1;
    }
    out.close();
    out.key("refuseVariable").string(record_refuse_variable);
    out.key("refuseKind").string(record_kind_name(tool.refuses));
    out.key("drawnKeys");
    // The range is inclusive, so draws of 100 is written as 0 to 99; a tool that draws none gets
    // null, and the key is there in both cases.
    if (tool.draws > 0) {
        out.open_object();
        out.key("least").number(0);
        out.key("greatest").number(tool.draws - 1);
        out.close();
    } else {
        out.null();
    }
    // Closes "tool", so inBrowser stands beside it in the caller's object and not inside it.
    out.close();
#ifdef __EMSCRIPTEN__
    out.key("inBrowser").boolean(true);
#else
    out.key("inBrowser").boolean(false);
#endif
}

int refuse_run(const page_tool &tool, bool json, const std::string &why, int status,
               const past_last *past)
{
    const std::string line = std::string(tool.name) + ": " + why;
    // The plain line goes to standard error whether or not JSON was asked for, so standard output
    // carries nothing but the JSON object.
    std::fprintf(stderr, "%s\n", line.c_str());
    if (!json)
        return status;
    json_writer out;
    out.open_object();
    out.key("version").number(trace_version);
    out.key("status").number(status);
    out.key("error").string(line);
    // Only a refusal that comes through refuse_past_last has this member, so a reader of the JSON
    // can tell it from the others by its presence.
    if (past != nullptr) {
        out.key("refused").open_object();
        out.key("option").string(tool.option);
        out.key("asked").string(past->asked);
        out.key("count").number(past->count);
        out.close();
    }
    out.close();
    // The result is dropped on purpose of the return below: the exit status stays that of the
    // refusal even when the JSON cannot be written.
    write_whole(tool.name, out.text() + "\n", "the refusal as JSON");
    return status;
}

int refuse_past_last(const page_tool &tool, bool json, const std::string &asked, long count,
                     const std::string &why)
{
    const past_last past{asked, count};
    // The status is fixed at 2, the same as for a bad argument. The local past outlives the call
    // that reads it.
    return refuse_run(tool, json, std::string(tool.option) + "=" + asked + ": " + why, 2, &past);
}

bool read_argument_file(int index, const std::string &path, std::size_t most, const char *what,
                        std::string &bytes, std::string *fault)
{
#ifdef _WIN32
    // The narrow argv may have lost characters of a file name that the code page lacks, so the
    // name is taken again from the wide command line. This needs index to be the argument's
    // position in argv, and the name to follow its first "=": "--module=a=b" opens "a=b".
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    const wchar_t *argument = wide != nullptr && index < count ? wide[index] : nullptr;
    const wchar_t *name = argument != nullptr ? std::wcschr(argument, L'=') : nullptr;
    std::FILE *in = name != nullptr ? _wfopen(name + 1, L"rb") : nullptr;
    // Freed only after the file is opened, because name points into this block. LocalFree accepts
    // null, so a failed split needs no test of its own.
    LocalFree(wide);
#else
    (void)index;
    std::FILE *in = std::fopen(path.c_str(), "rb");
#endif
    // A file that cannot be opened is treated as a failed read, so both end in the same message
    // below.
    const bounded_read read = in != nullptr ? read_at_most(in, most, bytes) : bounded_read::failed;
    if (in != nullptr)
        std::fclose(in);
    if (read == bounded_read::whole)
        return true;
    // A caller may pass null when it needs no reason. Of the two reasons, a failed read is named
    // as such and the remaining case is a file over the limit.
    if (fault != nullptr)
        *fault = read == bounded_read::failed
                     ? "cannot read " + quoted(path)
                     : quoted(path) + " holds more than " + std::to_string(most) +
                           " bytes, the most a " + what + " may hold (--help)";
    return false;
}

void json_writer::before_value()
{
    // A value that follows its key takes no comma, because key() has already gone through here and
    // placed the one the pair needs.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    // With no container open this is the outermost value and nothing is written before it.
    // Otherwise the first element only clears its flag and later ones put a comma: in
    // {"a":1,"b":2} the comma comes from the call for "b".
    if (!first_.empty()) {
        if (!first_.back())
            text_ += ',';
        first_.back() = false;
        // In a container opened with open_lines each element starts a new line, so the comma ends
        // the line before it.
        if (lines_.back())
            text_ += '\n';
    }
}

json_writer &json_writer::open_object()
{
    before_value();
    text_ += '{';
    // The three stacks move together, one entry for each open container; close() takes the top of
    // all three, so pushing to one alone would mix up the levels.
    closers_.push_back('}');
    first_.push_back(true);
    lines_.push_back(false);
    return *this;
}

json_writer &json_writer::open_array()
{
    before_value();
    text_ += '[';
    closers_.push_back(']');
    first_.push_back(true);
    lines_.push_back(false);
    return *this;
}

json_writer &json_writer::open_lines()
{
    open_array();
    // The flag is set after open_array has pushed its entry, so it applies to the new array and
    // not to the container around it.
    lines_.back() = true;
    return *this;
}

json_writer &json_writer::close()
{
    // The closing bracket gets a line of its own, so the last element's line ends without a comma;
    // trace_with_step_rows finds the end of the steps by that. A container must be open here, as
    // the stacks are read without a test.
    if (lines_.back())
        text_ += '\n';
    text_ += closers_.back();
    closers_.pop_back();
    first_.pop_back();
    lines_.pop_back();
    return *this;
}

json_writer &json_writer::key(const char *name)
{
    // The key is written as a string value, which gives it the comma and the escaping; the flag
    // set afterwards keeps the value from getting a comma too.
    string(name);
    text_ += ':';
    after_key_ = true;
    return *this;
}

json_writer &json_writer::number(long value)
{
    before_value();
    text_ += std::to_string(value);
    return *this;
}

json_writer &json_writer::null()
{
    before_value();
    text_ += "null";
    return *this;
}

json_writer &json_writer::boolean(bool value)
{
    before_value();
    text_ += value ? "true" : "false";
    return *this;
}

// A JSON string; every "<" is written "\u003c", so that no "</script>" or
// "<!--" ends or hides the script element the text stands in.
json_writer &json_writer::string(const std::string &utf8)
{
    before_value();
    text_ += '"';
    // The characters between two that need escaping go in as one piece.
    std::size_t plain = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const char c = utf8[at];
        const bool quoted = c == '"' || c == '\\';
        // The cast matters where char is signed: the bytes of a UTF-8 character would be negative
        // there and be taken for control characters. As it is, they pass through unchanged.
        if (!quoted && static_cast<unsigned char>(c) >= 0x20 && c != '<')
            continue;
        // For a<b this appends "a", sets plain to 2, and the escape follows; the "b" is left for
        // the append after the loop.
        text_.append(utf8, plain, at - plain);
        plain = at + 1;
        if (quoted) {
            text_ += '\\';
            text_ += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            text_ += escaped;
        }
    }
    text_.append(utf8, plain, utf8.size() - plain);
    text_ += '"';
    return *this;
}

namespace {

// "32-bit system", by the size of a pointer.
[[maybe_unused]] std::string with_bits(const char *system)
{
    return std::to_string(sizeof(void *) * 8) + "-bit " + system;
}

} // namespace

std::string platform_name()
{
#if defined(__EMSCRIPTEN__)
    return with_bits("WebAssembly");
#elif defined(_WIN32)
    return with_bits("Windows");
#elif defined(__x86_64__)
    // This branch has a fixed text and leaves with_bits uncalled, which is why that function is
    // marked maybe_unused.
    return "x86-64 Linux";
#elif defined(__powerpc__)
    return with_bits("PowerPC Linux");
#else
    return with_bits("Linux");
#endif
}

std::string utf8_of_kamenicky(const std::string &bytes)
{
    std::string text;
    for (const char c : bytes) {
        switch (static_cast<unsigned char>(c)) {
        case 0xA0:
            text += "\xC3\xA1";
            break; // á
        case 0xA1:
            text += "\xC3\xAD";
            break; // í
        case 0x98:
            text += "\xC3\xBD";
            break; // ý
        case 0x88:
            text += "\xC4\x9B";
            break; // ě
        default:
            // ASCII is copied as it is, and a byte with no case above becomes U+FFFD, so the
            // result is valid UTF-8 with one character for each byte read.
            if (static_cast<unsigned char>(c) < 0x80)
                text += c;
            else
                text += "\xEF\xBF\xBD";
        }
    }
    return text;
}

namespace {

std::string html_escaped(const std::string &text)
{
    std::string escaped;
    // One pass over the source characters, so the "&" of an entity just added is not escaped a
    // second time.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Where the JSON string that starts at at ends (one past its closing
// quote), or npos.
std::size_t json_string_end(const std::string &text, std::size_t at)
{
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string, and neither does the backslash of a pair hide the quote after it.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string::npos;
}

// Where the JSON value that starts at at ends: at the ',' or the closing
// bracket after it at its own depth, or npos.
std::size_t json_value_end(const std::string &text, std::size_t at)
{
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = json_string_end(text, i);
            if (i == std::string::npos)
                return i;
            // json_string_end gives the index past the closing quote; stepping back one lets the
            // loop's own increment land on it, so a "," right after the string is still seen.
            --i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // A closing bracket at depth 0 belongs to the container around the value and so ends
            // it. In {"a":[1,2],"b":3} the value at 5 raises the depth at "[", passes the comma at
            // 7, and ends at the comma at 10.
            if (depth == 0)
                return i;
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// The keys and the values of the object that is line, whole: false where
// it is none.
bool object_members(const std::string &line, std::vector<std::string> &keys,
                    std::vector<std::string> &values)
{
    if (line.size() < 2 || line.front() != '{' || line.back() != '}')
        return false;
    std::size_t at = 1;
    while (at < line.size() - 1) {
        // The form accepted is the compact one json_writer produces: a space before a key or its
        // colon makes the line no object here, and the callers then leave the text alone.
        const std::size_t key_end = line[at] == '"' ? json_string_end(line, at) : std::string::npos;
        if (key_end == std::string::npos || key_end >= line.size() || line[key_end] != ':')
            return false;
        const std::size_t value_end = json_value_end(line, key_end + 1);
        if (value_end == std::string::npos)
            return false;
        // Both are kept as raw JSON text, the key with its quotes, so they can be written out
        // again without escaping.
        keys.push_back(line.substr(at, key_end - at));
        values.push_back(line.substr(key_end + 1, value_end - key_end - 1));
        // Past a comma the next key begins; at the closing bracket at stays on the last character,
        // which ends the loop.
        at = value_end + (line[value_end] == ',' ? 1 : 0);
    }
    return true;
}

} // namespace

std::string script_without_comment_lines(const std::string &script)
{
    std::string kept;
    std::string comment; // the lines of a /* */ comment that began a line, so far
    for (std::size_t at = 0; at < script.size();) {
        std::size_t end = script.find('\n', at);
        end = end == std::string::npos ? script.size() : end + 1;
        const std::string line = script.substr(at, end - at);
        at = end;
        const std::size_t first = line.find_first_not_of(" \t");
        // Only a comment that begins its line is removed; one that follows code stays, since
        // finding it would mean telling it from a string.
        const bool starts = first != std::string::npos && line.compare(first, 2, "/*") == 0;
        if (comment.empty() && !starts) {
            if (first == std::string::npos)
                kept += line;
            else if (line.compare(first, 2, "//") != 0)
                kept += line.substr(first); // without its indentation
            continue;
        }
        const std::size_t close = line.find("*/", comment.empty() ? first + 2 : 0);
        comment += line;
        if (close == std::string::npos)
            continue;
        // Code after the comment's end keeps the comment's lines with it.
        if (line.find_first_not_of(" \t\r\n", close + 2) != std::string::npos)
            kept += comment;
        // Being empty is what marks that no comment is open, so this must be cleared whether its
        // lines were kept or dropped.
        comment.clear();
    }
    return kept + comment; // a comment never closed is the browser's to refuse
}

bool add_module(const page_arguments &args, const std::string &live, page_parts &parts,
                std::string *fault)
{
    // Without the option parts.module is left as the caller set it, and the page is made without
    // live either.
    if (args.module.empty())
        return true;
    std::string module;
    if (!read_argument_file(args.module_at, args.module, most_module_bytes, "module", module,
                            fault))
        return false;
    // The newline keeps a line comment at the end of live from running on into the module's first
    // line.
    parts.module = live + "\n" + module;
    return true;
}

bool make_page(const page_parts &parts, const page_caption &title,
               const std::vector<page_step> &steps, std::string &page, std::string *fault)
{
    const auto fail = [fault](const std::string &why) {
        if (fault != nullptr)
            *fault = why;
        return false;
    };
    const std::string marker = "<!-- body -->\n";
    // find gives npos when there is no newline, and adding 1 wraps it to 0, which the test below
    // takes as missing. A marker on the very first line gives body 0 below note and is refused
    // too, so the substr for the note never gets a negative length.
    const std::size_t note = parts.body.find('\n') + 1;
    const std::size_t body = parts.body.find(marker);
    if (note == 0 || body == std::string::npos || body < note)
        return fail("the page's body has no \"<!-- body -->\" line below its comment line");
    // HTML matches element names without regard to case, so the searches run on a lowered copy
    // while the module itself goes into the page unchanged.
    std::string lower = parts.module;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("</script") != std::string::npos)
        return fail("the module holds \"</script\", which would end its element early");
    // "<!--" and then "<script" inside a script element make a "</script>"
    // no end of it: the page's own script would be read as the module's.
    for (const char *hiding : {"<!--", "<script"})
        if (lower.find(hiding) != std::string::npos)
            return fail(std::string("the module holds \"") + hiding +
                        "\", which could hide the page's script from the browser");
    std::string list;
    for (const page_step &step : steps) {
        list += "<li><p lang=\"en\">";
        list += html_escaped(step.caption.en);
        list += "</p><p lang=\"cs\" class=\"cs\">";
        list += html_escaped(step.caption.cs);
        list += "</p>";
        if (!step.shows.empty()) {
            list += "<pre>";
            list += html_escaped(step.shows);
            list += "</pre>";
        }
        list += "</li>\n";
    }
    const std::pair<const char *, std::string> slots[] = {
        {"{{TITLE}}", html_escaped(title.en)},
        {"{{TITLE_CS}}", html_escaped(title.cs)},
        {"{{NOTE}}", parts.body.substr(note, body - note)},
        {"{{BODY}}", parts.body.substr(body + marker.size())},
        {"{{STEPS}}", list},
        {"{{STYLE}}", parts.style},
        {"{{TRACE}}", trace_with_step_rows(parts.trace_json)},
        {"{{SCRIPT}}", parts.script},
        {"{{MODULE}}", parts.module},
    };
    // One pass over the shell: a slot's text goes in as it is, unread.
    page.clear();
    std::size_t at = 0;
    // Text that was put in is never searched, so a "{{" inside the trace or a script stays as it
    // is; only the shell's own slots are filled.
    for (std::size_t open; (open = parts.shell.find("{{", at)) != std::string::npos;) {
        const std::size_t close = parts.shell.find("}}", open);
        if (close == std::string::npos)
            return fail("the page's shell has an unclosed slot");
        const std::string slot = parts.shell.substr(open, close + 2 - open);
        const std::string *text = nullptr;
        for (const auto &[name, filled] : slots)
            if (slot == name)
                text = &filled;
        // Stopping here keeps a misspelt slot from reaching the page as text. page may already
        // hold its first part by then, so it is of use only when the result is true.
        if (text == nullptr)
            return fail("the page's shell has an unknown slot " + slot);
        page.append(parts.shell, at, open - at);
        page += *text;
        at = close + 2;
    }
    page.append(parts.shell, at, std::string::npos);
    return true;
}

int source_index::add(const std::string &file, const std::string &text, const std::string &name,
                      int nth)
{
    source_function f{name, file, 0, {}};
    std::size_t number = 1;
    bool inside = false;
    for (std::size_t at = 0; at < text.size(); ++number) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // The name must follow a space and be followed by "(", so a longer name that merely ends
        // in it does not match.
        const std::size_t call = line.find(" " + name + "(");
        const bool definition = !inside && call != std::string::npos && !line.empty() &&
                                line[0] != ' ' && line[0] != '/' && line.back() != ';';
        // nth counts down only on lines that look like a definition, because && stops before it
        // otherwise: with nth 1 the first one lowers it to 0 and the second is taken. Calls in a
        // body are indented and prototypes end in ";", so neither counts.
        if (definition && nth-- == 0) {
            inside = true;
            f.first = number;
        }
        if (inside)
            f.lines.push_back(line);
        // The function ends at a line that is "}" alone in the first column; closing braces of
        // inner blocks are indented and do not match. The index returned is what line() takes.
        if (inside && line == "}") {
            functions.push_back(f);
            return static_cast<int>(functions.size()) - 1;
        }
    }
    // The first fault is kept, so later failures that follow from it do not cover the cause.
    if (fault.empty())
        fault = file + " holds no definition of " + name + " to show";
    return -1;
}

int source_index::line(int function, const code_line &anchor)
{
    // Lets the result of a failed add() be passed on unchecked: its fault is already recorded and
    // stays.
    if (function < 0)
        return -1;
    const source_function &f = functions[static_cast<std::size_t>(function)];
    std::size_t count = 0;
    // The anchor has to match exactly one place in the function; count tells a missing run from a
    // repeated one for the message below.
    const int found = find_code_line(f.lines, anchor, &count);
    if (found < 0 && fault.empty()) {
        std::string run;
        for (const std::string &line : anchor.run)
            run += (run.empty() ? "\"" : " / \"") + line + "\"";
        fault = f.file + ": " + f.name + " holds the lines " + run + " " +
                (count == 0 ? "nowhere" : std::to_string(count) + " times") +
                ", not once, to highlight";
    }
    return found;
}

void write_sources(json_writer &out, const source_index &sources)
{
    out.open_array();
    // The order is that of functions, so the index add() returned is also the element's index in
    // this array.
    for (const source_function &f : sources.functions) {
        out.open_object();
        out.key("name").string(f.name);
        out.key("file").string(f.file);
        out.key("first").number(static_cast<long>(f.first));
        out.key("lines").open_array();
        for (const std::string &line : f.lines)
            out.string(line);
        out.close();
        out.close();
    }
    out.close();
}

const char *czech_form(std::size_t n, const char *one, const char *few, const char *many)
{
    if (n == 1)
        return one;
    // Zero and everything from 5 up take the third form, 21 and 22 included, since the whole
    // number is compared and not its last digit.
    return n >= 2 && n <= 4 ? few : many;
}

std::string czech_count(std::size_t n, const char *one, const char *few, const char *many)
{
    return std::to_string(n) + " " + czech_form(n, one, few, many);
}

std::string newest_line(const std::string &text)
{
    // Line ends at the close of the text are skipped first: for "a\nbc\n" end is 3, the newline
    // before it is at 1, and the two characters from 2 give "bc". A text of line ends alone gives
    // an empty string.
    const std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos)
        return "";
    const std::size_t start = text.find_last_of('\n', end);
    const std::size_t first = start == std::string::npos ? 0 : start + 1;
    return text.substr(first, end + 1 - first);
}

std::string offset_text(long offset) { return offset_value(offset); }

void write_variables(json_writer &out, const std::vector<step_variable> &variables)
{
    out.open_array();
    for (const step_variable &v : variables) {
        out.open_object();
        out.key("name").string(v.name);
        out.key("value").string(v.value);
        out.key("indeterminate").boolean(v.indeterminate);
        out.close();
    }
    out.close();
}

int write_whole(const char *tool, const std::string &text, const char *what)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Output is buffered, so a full disk or a closed pipe may show only at the flush; without it a
    // cut-off text could still return 0.
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "%s: cannot write %s\n", tool, what);
    return 1;
}

std::string trace_with_step_rows(const std::string &trace)
{
    const std::string opening = "\"steps\":[\n";
    const std::size_t steps = trace.find(opening);
    // This and every later mismatch returns the trace unchanged, so the rewriting is all or
    // nothing and a trace in another form still reaches the page whole.
    if (steps == std::string::npos)
        return trace;
    std::vector<std::string> first_keys;
    std::string rows;
    std::size_t at = steps + opening.size();
    for (;;) {
        const std::size_t end = trace.find('\n', at);
        if (end == std::string::npos)
            return trace;
        // Each step but the last ends its line with a comma, which is cut off before the line is
        // read as an object. An empty list has "]" here, which is no object, and so comes back
        // unchanged.
        const bool last = trace[end - 1] != ',';
        std::vector<std::string> keys;
        std::vector<std::string> values;
        if (!object_members(trace.substr(at, end - at - (last ? 0 : 1)), keys, values))
            return trace;
        // The rows carry values alone, so every step must have the same keys in the same order as
        // the first; a value could not be matched to its name otherwise.
        if (first_keys.empty())
            first_keys = keys;
        else if (keys != first_keys)
            return trace;
        rows += '[';
        for (std::size_t i = 0; i < values.size(); ++i)
            rows += (i > 0 ? "," : "") + values[i];
        rows += last ? "]\n" : "],\n";
        at = end + 1;
        if (last)
            break;
    }
    if (trace.compare(at, 1, "]") != 0)
        return trace;
    // The names are written once, ahead of the rows: steps of {"a":1,"b":2} and {"a":3,"b":4}
    // become "stepKeys":["a","b"] and the rows [1,2] and [3,4].
    std::string named = "\"stepKeys\":[";
    for (std::size_t i = 0; i < first_keys.size(); ++i)
        named += (i > 0 ? "," : "") + first_keys[i];
    named += "],";
    return trace.substr(0, steps) + named + opening + rows + trace.substr(at);
}
