#include "PodArt.h"

#include "CanvasRows.h"

namespace PodArt {

const std::shared_ptr<const Image>& branch()
{
    static const std::shared_ptr<const Image> image = [] {
        // Three pixels thick near the trunk, thinning to one at the tip, with
        // leaves along its top and two hanging below.
        static constexpr std::string_view rows[] = {
            "gmm.mmgm.gmmg.mg.....hg.", "llllllllllllllllmm.....h", "bbbbbbbbbbbbbbbblllll...",
            "bbbbbbbbbbbbbbbbbbbbblll", ".........m..............", "..........h.............",
        };
        static constexpr PaletteEntry palette[] = {
            {"b", 0x6B4428}, {"l", 0x8A5A35}, {"m", 0x5E9E46}, {"g", 0x8BD66A}, {"h", 0x6CC04A},
        };
        PixelCanvas canvas = CanvasRows::canvas(rows, palette);
        canvas.outline(0.66);
        return canvas.image();
    }();
    return image;
}

const std::shared_ptr<const Image>& stump()
{
    static const std::shared_ptr<const Image> image = [] {
        static constexpr std::string_view rows[] = {
            "..........................", "......g......h....g.......", "....mmgmmgmmgmmgmmgmmg....",
            ".....mttuumuuuumuuttm.....", "....knbbblnbblbnblbbnl....", "....klbbblbbblbbblbbbl....",
            "....klbbblbbblbbblbbbl....", "g.g.klbbblbbblbbblbbbl....", ".g.gklbbblbbblbbblbbblrr..",
            ".m.mklbbblbbblbbblbbbrxrr.", "..m.klbbblbbblbbblbbbls...", "..m.klbbblbbblbbblbbbls...",
            "...bbbbbbbbbbbbbbbbbbbb...", ".llbbbbbbbbbbbbbbbbbbbbll.",
        };
        static constexpr PaletteEntry palette[] = {
            {"b", 0x6B4428}, {"l", 0x8A5A35}, {"k", 0x553620}, {"t", 0xC79A62}, {"u", 0xE0B47E}, {"m", 0x5E9E46},
            {"n", 0x4C8A3A}, {"g", 0x8BD66A}, {"h", 0x6CC04A}, {"s", 0xF2E6D0}, {"r", 0xD9534F}, {"x", 0xFFFFFF},
        };
        PixelCanvas canvas = CanvasRows::canvas(rows, palette);
        // The mushroom's white spot stays white.
        CanvasRows::outlineKeepingWhite(canvas, 0.66);
        return canvas.image();
    }();
    return image;
}

std::shared_ptr<const Image> pod(bool lit)
{
    constexpr std::uint32_t grain = 0x9A6A3A;
    constexpr std::uint32_t darkLeaf = 0x3E7A34;
    constexpr std::uint32_t leaf = 0x5E9E46;
    constexpr std::uint32_t lightLeaf = 0x8BD66A;
    PixelCanvas canvas(12, 15);
    canvas.blob(6, 5.2, 5.4, 5.6, 0xC98B4A, 0xE0B070, grain);
    for (int y : {1, 4, 7})
        for (int x = y == 4 ? 1 : 0; x < canvas.w(); x += 2)
            if (canvas.get(x, y))
                canvas.set(x, y, grain);
    canvas.hspan(0, 11, 9, darkLeaf);
    canvas.hspan(0, 11, 10, leaf);
    canvas.hspan(1, 10, 11, leaf);
    canvas.hspan(2, 9, 12, lightLeaf);
    canvas.set(1, 10, lightLeaf);
    canvas.set(9, 10, lightLeaf);
    canvas.set(5, 11, darkLeaf);
    canvas.vspan(6, 13, 14, 0x6B4428);
    canvas.rect(5, 0, 2, 3, 0x5E3B22);
    canvas.set(7, 1, 0xE8C060);
    // The round window, lit from the upper left like the body.
    canvas.blob(4, 6, 1.4, 1.4, lit ? 0xFFD36B : 0x3B4660, lit ? 0xFFF0B8 : 0x56627E, std::nullopt);
    canvas.set(4, 6, lit ? 0xFFF7D6 : 0x56627E);
    canvas.set(9, 5, leaf);
    canvas.set(9, 6, 0xFF8FB1);
    canvas.outline(0.62);
    return canvas.image();
}

}  // namespace PodArt
