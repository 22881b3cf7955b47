/*
 * Looks up each byte in a table of four letters and appends the letter's UTF-8 bytes or, without a
 * match, the byte itself: '\xA0' becomes "á", 'a' stays.
 */
#include "kamenicky.h"

#include <algorithm>
#include <iterator>
#include <utility>

std::string kamenicky_to_utf8(const std::string &kamenicky)
{
    const std::pair<char, const char *> letters[] = {
        {'\xA0', "á"}, {'\xA1', "í"}, {'\x98', "ý"}, {'\x88', "ě"}};
    std::string text;
    for (char byte : kamenicky) {
        const auto *letter = std::find_if(std::begin(letters), std::end(letters),
                                          [byte](const auto &l) { return l.first == byte; });
        text += letter != std::end(letters) ? std::string(letter->second) : std::string(1, byte);
    }
    return text;
}
