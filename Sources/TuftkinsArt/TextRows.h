#pragma once
// Sprites written as text: rows of characters, one character per pixel, top row
// first, and a palette from characters to 0xRRGGBB colours. A character the
// palette does not list is a transparent pixel ("." by custom); a listed one is
// opaque, black included. A character is what a reader sees as one letter: a
// letter with combining marks or a joined emoji is one pixel.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct PaletteEntry {
    std::string_view glyph;  // one character
    std::uint32_t colour;    // 0xRRGGBB
};

namespace TextRows {

// The characters of one row, in order, each as its own slice of the row.
std::vector<std::string_view> glyphs(std::string_view row);
// The number of characters of one row.
std::size_t length(std::string_view row);

// Looks characters up in a palette; the last entry for a character wins.
class PaletteLookup {
public:
    explicit PaletteLookup(std::span<const PaletteEntry> palette);
    // The ARGB pixel of a character: opaque colour, or 0 when unlisted.
    std::uint32_t pixel(std::string_view glyph) const;
    std::uint32_t pixel(unsigned char ascii) const { return ascii_[ascii & 0x7F]; }

private:
    std::uint32_t ascii_[128] = {};
    std::span<const PaletteEntry> palette_;
};

// Paints the rows into pixels of the given width (ARGB, rows top first);
// characters beyond the width are dropped and short rows stay transparent.
std::vector<std::uint32_t> paint(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette,
                                 int width);

}  // namespace TextRows
