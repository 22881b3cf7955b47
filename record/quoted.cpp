#include "record/quoted.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// One character of the input: a whole UTF-8 sequence, or a byte that is
// none.
struct piece {
    std::size_t at;
    std::size_t length;
    std::uint32_t code; // the character; for a byte that is none, the byte
    bool character;     // a valid UTF-8 character
};

// The piece that starts at at.
piece piece_at(const std::string &text, std::size_t at)
{
    const auto byte = [&text](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    };
    const std::uint32_t lead = byte(at);
    // A lead byte's sequence: its length, the bits it holds, the least
    // character it may encode (a longer sequence is no character).
    struct form {
        std::uint32_t first, last;
        std::size_t length;
        std::uint32_t bits, least;
    };
    static const form forms[] = {
        {0xC2, 0xDF, 2, 0x1F, 0x80},
        {0xE0, 0xEF, 3, 0x0F, 0x800},
        {0xF0, 0xF4, 4, 0x07, 0x10000},
    };
    const piece none = {at, 1, lead, lead < 0x80};
    for (const form &f : forms) {
        if (lead < f.first || lead > f.last)
            continue;
        if (at + f.length > text.size())
            return none;
        std::uint32_t code = lead & f.bits;
        for (std::size_t i = 1; i < f.length; ++i) {
            if ((byte(at + i) & 0xC0U) != 0x80)
                return none;
            code = code << 6 | (byte(at + i) & 0x3FU);
        }
        if (code < f.least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return none;
        return {at, f.length, code, true};
    }
    return none;
}

// Whether a character above ASCII is a control or shows nothing, or looks
// like a plain space though it is not one.
bool invisible(std::uint32_t c)
{
    const std::uint32_t ranges[][2] = {
        {0x0080, 0x00A0}, {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},
        {0x115F, 0x1160}, {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},
        {0x2028, 0x202F}, {0x205F, 0x206F},   {0x3000, 0x3000},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
        {0xFDD0, 0xFDEF}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto &range : ranges)
        if (c >= range[0] && c <= range[1])
            return true;
    return (c & 0xFFFEU) == 0xFFFE; // the noncharacters of every plane
}

void append_piece(std::string &out, const std::string &text, const piece &p)
{
    char escape[16];
    if (!p.character || p.code < 0x20 || p.code == 0x7F) {
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(p.code));
        out += escape;
    } else if (p.code == '"' || p.code == '\\') {
        out += '\\';
        out += static_cast<char>(p.code);
    } else if (p.code >= 0x80 && invisible(p.code)) {
        std::snprintf(escape, sizeof escape, "U+%04X", static_cast<unsigned>(p.code));
        out += escape;
    } else {
        out.append(text, p.at, p.length);
    }
}

} // namespace

std::string quoted(const std::string &text)
{
    // The first quoted_most pieces, and a ring of the last half of them:
    // never more is kept, however long the text.
    const std::size_t half = quoted_most / 2;
    std::vector<piece> first;
    std::vector<piece> last(half);
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        const piece p = piece_at(text, at);
        at += p.length;
        if (first.size() < quoted_most)
            first.push_back(p);
        last[count % half] = p;
    }
    std::string out = "\"";
    if (count <= quoted_most) {
        for (const piece &p : first)
            append_piece(out, text, p);
        return out + "\"";
    }
    for (std::size_t i = 0; i < half; ++i)
        append_piece(out, text, first[i]);
    out += "\"...\"";
    for (std::size_t i = 0; i < half; ++i) // the oldest of the ring first
        append_piece(out, text, last[(count + i) % half]);
    return out + "\"";
}
