/*
 * Finds a line of a function by its code, so that new indentation, comments or blank lines do not
 * lose it. find_code_line reduces each line with code_of, drops those left empty and compares the
 * anchor's run with each stretch of the rest.
 */
#include "record/code_line.h"

std::string code_of(const std::string &line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The comment starts at the first "//" outside a string or character
    // literal.
    std::size_t end = line.size();
    char quote = 0;
    for (std::size_t i = first; i < line.size(); ++i) {
        const char c = line[i];
        // Within a literal a backslash skips the next character, so the \" in "a\"//b" does not
        // end it.
        if (quote != 0) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            end = i;
            break;
        }
    }
    if (end == first)
        return {};
    const std::size_t last = line.find_last_not_of(" \t\r", end - 1);
    // A line of only blanks and "\r" ends here: first stops at the "\r", which the backward search
    // passes over.
    if (last == std::string::npos || last < first)
        return {};
    return line.substr(first, last + 1 - first);
}

int find_code_line(const std::vector<std::string> &lines, const code_line &anchor,
                   std::size_t *count)
{
    if (anchor.run.empty()) {
        *count = lines.empty() ? 0 : 1;
        return lines.empty() ? -1 : static_cast<int>(lines.size()) - 1;
    }
    // The lines of code and where each stands.
    std::vector<std::string> code;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = code_of(lines[i]);
        if (!text.empty()) {
            code.push_back(std::move(text));
            at.push_back(i);
        }
    }
    *count = 0;
    int found = -1;
    const std::size_t n = anchor.run.size();
    // Written as a sum because code.size() - n would wrap when the run is longer than the code.
    for (std::size_t start = 0; start + n <= code.size(); ++start) {
        std::size_t i = 0;
        while (i < n && code[start + i] == anchor.run[i])
            ++i;
        if (i == n) {
            ++*count;
            // meant must be below n. Lines "{", "", "x;" give at = {0, 2}, so start 1 with meant 0
            // finds 2.
            found = static_cast<int>(at[start + anchor.meant]);
        }
    }
    return *count == 1 ? found : -1;
}
