#include "TextRows.h"

#include <algorithm>

namespace TextRows {

namespace {

// Decodes one code point at `i` and advances past it; a malformed byte stands
// for itself, so any byte string splits into characters.
char32_t decode(std::string_view s, std::size_t& i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra == 0) {
        ++i;
        return b0;
    }
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// Code points that attach to the character before them: combining marks,
// variation selectors, emoji skin tones, tag characters and the joiners.
bool extends(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05BD) ||
           (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool regionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

bool plainAscii(std::string_view row)
{
    return std::all_of(row.begin(), row.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80 && ch != '\r'; });
}

}  // namespace

std::vector<std::string_view> glyphs(std::string_view row)
{
    std::vector<std::string_view> out;
    if (plainAscii(row)) {
        out.reserve(row.size());
        for (std::size_t i = 0; i < row.size(); ++i)
            out.push_back(row.substr(i, 1));
        return out;
    }
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t start = i;
        char32_t first = decode(row, i);
        char32_t last = first;
        if (first == U'\r' && i < row.size() && row[i] == '\n') {
            ++i;
        } else {
            bool pairedFlag = false;
            while (i < row.size()) {
                std::size_t at = i;
                char32_t next = decode(row, at);
                bool joins = extends(next) || last == 0x200D ||
                             (regionalIndicator(first) && regionalIndicator(next) && !pairedFlag && last == first);
                if (!joins)
                    break;
                if (regionalIndicator(next))
                    pairedFlag = true;
                last = next;
                i = at;
            }
        }
        out.push_back(row.substr(start, i - start));
    }
    return out;
}

std::size_t length(std::string_view row) { return plainAscii(row) ? row.size() : glyphs(row).size(); }

PaletteLookup::PaletteLookup(std::span<const PaletteEntry> palette) : palette_(palette)
{
    for (const PaletteEntry& entry : palette)
        if (entry.glyph.size() == 1 && static_cast<unsigned char>(entry.glyph[0]) < 0x80)
            ascii_[static_cast<unsigned char>(entry.glyph[0])] = 0xFF000000u | (entry.colour & 0xFFFFFFu);
}

std::uint32_t PaletteLookup::pixel(std::string_view glyph) const
{
    if (glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x80)
        return pixel(static_cast<unsigned char>(glyph[0]));
    for (auto it = palette_.rbegin(); it != palette_.rend(); ++it)
        if (it->glyph == glyph)
            return 0xFF000000u | (it->colour & 0xFFFFFFu);
    return 0;
}

std::vector<std::uint32_t> paint(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette,
                                 int width)
{
    PaletteLookup lookup(palette);
    std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    std::vector<std::uint32_t> pixels(w * rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::uint32_t* out = pixels.data() + r * w;
        std::string_view row = rows[r];
        if (plainAscii(row)) {
            std::size_t n = std::min(row.size(), w);
            for (std::size_t j = 0; j < n; ++j)
                out[j] = lookup.pixel(static_cast<unsigned char>(row[j]));
        } else {
            std::vector<std::string_view> chars = glyphs(row);
            std::size_t n = std::min(chars.size(), w);
            for (std::size_t j = 0; j < n; ++j)
                out[j] = lookup.pixel(chars[j]);
        }
    }
    return pixels;
}

}  // namespace TextRows
