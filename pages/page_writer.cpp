#include "pages/page_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool read_arguments(const char *tool, int argc, char **argv, std::size_t most_keys,
                    const page_refusal &refusal, page_arguments &args)
{
    const std::string refuse = std::string(refusal.option) + "=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind(refuse, 0) == 0) {
            const std::string value = argument.substr(refuse.size());
            char *end = nullptr;
            errno = 0;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value == "last") {
                args.refuse_last = true;
            } else if (value.empty() || *end != '\0' || errno == ERANGE || n < 1 ||
                       value[0] == '+' || value[0] == ' ') {
                std::fprintf(stderr, "%s: \"%s\": %s takes %s's number from 1, or last\n", tool,
                             argument.c_str(), refusal.option, refusal.what);
                return false;
            } else {
                args.refuse = n;
            }
            continue;
        }
        if (argument == "--json") {
            args.json = true;
            continue;
        }
        char *end = nullptr;
        errno = 0;
        const long long key = std::strtoll(argument.c_str(), &end, 10);
        const bool digits = !argument.empty() &&
                            (std::strchr("-0123456789", argument[0]) != nullptr) && argument != "-";
        if (!digits || *end != '\0' || errno == ERANGE || key < INT32_MIN || key > INT32_MAX) {
            std::fprintf(stderr, "%s: \"%s\" is not a key: a key is an integer from %ld to %ld\n",
                         tool, argument.c_str(), static_cast<long>(INT32_MIN),
                         static_cast<long>(INT32_MAX));
            return false;
        }
        args.keys.push_back(static_cast<std::int32_t>(key));
        if (args.keys.size() > most_keys) {
            std::fprintf(stderr, "%s: \"%s\": a page draws at most %zu keys legibly\n", tool,
                         argument.c_str(), most_keys);
            return false;
        }
    }
    return true;
}

void json_writer::before_value()
{
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back())
            text_ += ',';
        first_.back() = false;
    }
}

json_writer &json_writer::open_object()
{
    before_value();
    text_ += '{';
    closers_.push_back('}');
    first_.push_back(true);
    return *this;
}

json_writer &json_writer::open_array()
{
    before_value();
    text_ += '[';
    closers_.push_back(']');
    first_.push_back(true);
    return *this;
}

json_writer &json_writer::close()
{
    text_ += closers_.back();
    closers_.pop_back();
    first_.pop_back();
    return *this;
}

json_writer &json_writer::key(const char *name)
{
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

// A JSON string; "</" is written "<\/" so that the text may stand inside a
// script element.
json_writer &json_writer::string(const std::string &utf8)
{
    before_value();
    text_ += '"';
    char previous = '\0';
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (c == '/' && previous == '<') {
            text_ += "\\/";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            text_ += escaped;
        } else {
            text_ += c;
        }
        previous = c;
    }
    text_ += '"';
    return *this;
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

// Fills every slot of the template, and nothing of what it fills in.
void fill(std::string &page, const std::string &slot, const std::string &text)
{
    for (std::size_t at = page.find(slot); at != std::string::npos;
         at = page.find(slot, at + text.size()))
        page.replace(at, slot.size(), text);
}

} // namespace

std::string make_page(const page_parts &parts, const std::string &title,
                      const std::vector<page_caption> &captions)
{
    std::string steps;
    for (const page_caption &c : captions)
        steps += "<li>" + html_escaped(c.en) + "</li>\n";
    const std::string marker = "<!-- body -->\n";
    const std::size_t note = parts.body.find('\n') + 1;
    const std::size_t body = parts.body.find(marker);
    std::string page = parts.shell;
    fill(page, "{{TITLE}}", html_escaped(title));
    fill(page, "{{NOTE}}", parts.body.substr(note, body - note));
    fill(page, "{{BODY}}", parts.body.substr(body + marker.size()));
    fill(page, "{{STEPS}}", steps);
    fill(page, "{{STYLE}}", parts.style);
    fill(page, "{{TRACE}}", parts.trace_json);
    fill(page, "{{SCRIPT}}", parts.script);
    return page;
}

int write_whole(const char *tool, const std::string &text)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "%s: cannot write the page\n", tool);
    return 1;
}
