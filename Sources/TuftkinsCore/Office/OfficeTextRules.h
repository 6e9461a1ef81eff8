#pragma once
// The office's small text rules on UTF-8: trimming white space and line
// breaks by Unicode scalar, and cutting to whole user-perceived characters
// through the host's OfficeText. Only the office's sources include this.

#include "Office/OfficeText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace OfficeTextRules {

// The scalar that starts the UTF-8 text and its length in bytes; a malformed
// or cut-off sequence counts as U+FFFD of one byte.
struct Scalar {
    char32_t value = 0;
    std::size_t length = 0;
};

inline Scalar firstScalar(std::string_view s)
{
    if (s.empty())
        return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return {0xFFFD, 1};
    }
    if (s.size() < length)
        return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0xFFFD, 1};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return {value, length};
}

// The start of the last scalar: back over continuation bytes, at most three.
inline std::size_t lastScalarStart(std::string_view s)
{
    std::size_t i = s.size() - 1;
    for (int back = 0; back < 3 && i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++back)
        --i;
    return i;
}

// Line breaks: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
constexpr bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Spaces (the space separators) and the tab; not line breaks.
constexpr bool isBlank(char32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

constexpr bool isWhiteOrLineBreak(char32_t c) { return isBlank(c) || isLineBreak(c); }

// The text without the scalars at either end for which `drop` holds.
template <class Drop>
std::string_view trimmed(std::string_view s, Drop drop)
{
    while (!s.empty()) {
        const Scalar first = firstScalar(s);
        if (!drop(first.value))
            break;
        s.remove_prefix(first.length);
    }
    while (!s.empty()) {
        const std::size_t start = lastScalarStart(s);
        const Scalar last = firstScalar(s.substr(start));
        // A malformed tail decodes one byte at a time; never drop it.
        if (last.length != s.size() - start || !drop(last.value))
            break;
        s.remove_suffix(s.size() - start);
    }
    return s;
}

// The first `count` user-perceived characters of the text.
inline std::string firstCharacters(const OfficeText& text, std::string_view s, std::size_t count)
{
    std::string out;
    std::size_t taken = 0;
    for (const std::string& character : text.characters(s)) {
        if (taken++ == count)
            break;
        out += character;
    }
    return out;
}

}  // namespace OfficeTextRules
