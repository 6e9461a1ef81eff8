#include "StoryArt.h"

#include "Effects.h"
#include "PixelCanvas.h"

#include <array>
#include <cmath>

namespace StoryArt {

const std::shared_ptr<const Image>& gliderLeaf()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(16, 7);
        canvas.blob(8, 4, 7.6, 2.6, 0x6CC04A, 0xA6E36E, 0x3F8A3A);
        canvas.line(1, 4, 15, 4, 0x3E7A34);
        for (int y = 0; y <= 2; ++y)
            canvas.set(8, y, 0x6B4428);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return image;
}

const std::shared_ptr<const Image>& pot()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({".kkkkk.", "kpppppk", "kpppppk", ".kkkkk.", "..f.f..", ".fFfFf."},
                        {{"k", 0x3A3A44}, {"p", 0x5A5A68}, {"f", 0xFF9A3A}, {"F", 0xFFE45C}});
    return image;
}

const std::shared_ptr<const Image>& spirit(int frame)
{
    // Frame 0 spreads the antennae, frame 1 holds them upright; both are
    // painted once and shared, as a spirit flips between them three times a second.
    static const std::array<std::shared_ptr<const Image>, 2> frames = [] {
        const std::initializer_list<PaletteEntry> palette{
            {"l", 0x8FD67A}, {"g", 0xCFF5C0}, {"G", 0xEFFFE8}, {"k", 0x3A5A3A}};
        return std::array<std::shared_ptr<const Image>, 2>{
            Effects::pixels({"l....l", ".l..l.", ".gggg.", "gGkGkg", "gGGGGg", ".gggg."}, palette),
            Effects::pixels({".l..l.", ".l..l.", ".gggg.", "gGkGkg", "gGGGGg", ".gggg."}, palette)};
    }();
    return frames[frame % 2 == 0 ? 0 : 1];
}

std::shared_ptr<const Image> kite(std::uint64_t seed)
{
    struct Colours {
        std::uint32_t body, check, spar;
    };
    static constexpr std::array<Colours, 4> colourings{{
        {0xE85D5D, 0xFFD45E, 0xFFF3C4},
        {0x4AA3E8, 0xB8E8FF, 0xFFFFFF},
        {0x8FD67A, 0xFFF08A, 0xF5FFE0},
        {0xB98CFF, 0xFFB6D9, 0xFFF0F8},
    }};
    const Colours& c = colourings[seed % colourings.size()];
    PixelCanvas canvas(11, 22);
    // The diamond: widest at row 15, a chequered left half and a plain right half.
    for (int y = 11; y <= 21; ++y) {
        const int h = y <= 15 ? (y - 11) * 5 / 4 : (21 - y) * 5 / 6;
        for (int x = 5 - h; x <= 5 + h; ++x)
            canvas.set(x, y, (x + y) % 2 == 1 || x >= 5 ? c.body : c.check);
    }
    canvas.line(5, 11, 5, 21, c.spar);
    canvas.line(0, 15, 10, 15, c.spar);
    // The tail waves down from the bottom tip, with a bow on three of its rows.
    constexpr std::uint32_t tail = 0x6B4428;
    const auto tailX = [](int l) { return 5 + ArtMath::roundHalfAway(1.6 * std::sin(0.9 * l)); };
    for (int l = 0; l <= 10; ++l)
        canvas.set(tailX(l), l, tail);
    for (const auto& [y, colour] : {std::pair{8, c.body}, std::pair{5, c.check}, std::pair{2, c.body}}) {
        canvas.set(tailX(y) - 1, y, colour);
        canvas.set(tailX(y) + 1, y, colour);
    }
    canvas.outline(0.6);
    return canvas.image();
}

}  // namespace StoryArt
