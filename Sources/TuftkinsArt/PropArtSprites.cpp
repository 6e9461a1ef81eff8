// The constant work-prop sprites of PropArt.

#include "PixelCanvas.h"
#include "PropArt.h"

#include <cmath>
#include <initializer_list>

namespace PropArt {

const std::shared_ptr<const Image>& ladybug()
{
    static const std::shared_ptr<const Image> sprite =
        image({".k.", "rkr", "rrr"}, {{"r", 0xE8343F}, {"k", 0x2B2620}});
    return sprite;
}

const std::shared_ptr<const Image>& aphid()
{
    static const std::shared_ptr<const Image> sprite = [] {
        const std::string_view rows[] = {"ak", "aa"};
        return image(rows, G());
    }();
    return sprite;
}

const std::shared_ptr<const Image>& firefly()
{
    static const std::shared_ptr<const Image> sprite = image({"y"}, {{"y", 0xF7FF9C}});
    return sprite;
}

const std::shared_ptr<const Image>& shootingStar()
{
    static const std::shared_ptr<const Image> sprite =
        image({"....x", "..xYx", "xxY.."}, {{"x", 0xFFFFFF}, {"Y", 0xFFF6B0}});
    return sprite;
}

const std::shared_ptr<const Image>& wateringCan()
{
    static const std::shared_ptr<const Image> sprite =
        image({"......bb...", ".bbbbbbb...", "bBBBBBBb...", "bBBBBBBbbbb", "bBBBBBBb..b", ".bbbbbb...."},
                 {{"b", 0x3F8CC9}, {"B", 0x6FB8F0}});
    return sprite;
}

const std::shared_ptr<const Image>& springMushroom()
{
    static const std::shared_ptr<const Image> sprite =
        image({"...rrrrrr...", ".rrxrrrrxrr.", "rrrrrxrrrrrr", "rxrrrrrrrxrr", "ssssssssssss", "....ssss....",
               "....ssss....", "...ssssss..."},
              {{"r", 0xE8343F}, {"x", 0xFFFFFF}, {"s", 0xF4EAD8}});
    return sprite;
}

const std::shared_ptr<const Image>& cabin()
{
    static const std::shared_ptr<const Image> sprite =
        image({".......rr.......", "......rRRr......", ".....rRRRRr.....", "....rRRRRRRr....", "...rRRRRRRRRr...",
               "..rRRRRRRRRRRr..", ".rrrrrrrrrrrrrr.", "..aaaaaaaaaaaa..", "..aabbaaaakkaa..", "..aabbaaaakkaa..",
               "..aaaaaaaakkaa..", "..aaaaaaaakkaa..", "..dddddddddddd.."},
              {{"r", 0xB8463E}, {"R", 0xD8645A}, {"a", 0xD9A066}, {"b", 0xFFE9A8}, {"k", 0x6E4A26}, {"d", 0x7A5230}});
    return sprite;
}

const std::shared_ptr<const Image>& lantern()
{
    static const std::shared_ptr<const Image> sprite =
        image({"..d..", "..d..", "..d..", ".ddd.", "dyYyd", "dYYYd", "dyYyd", ".ddd."},
              {{"d", 0x4A3424}, {"y", 0xFFC94A}, {"Y", 0xFFF2B0}});
    return sprite;
}

const std::array<std::shared_ptr<const Image>, 2>& bird()
{
    static const std::array<std::shared_ptr<const Image>, 2> frames = [] {
        const std::initializer_list<PaletteEntry> palette = {{"b", 0x6F8FA6}, {"k", 0x2B2620}, {"o", 0xFFB35C}};
        std::array<std::shared_ptr<const Image>, 2> out;
        out[0] = image({"..k.", ".bbo", "bbb.", ".b.."}, palette);
        out[1] = image({"b..b", ".bbo", "bbb.", "...."}, palette);
        return out;
    }();
    return frames;
}

const std::shared_ptr<const Image>& rainbow()
{
    static const std::shared_ptr<const Image> sprite = [] {
        constexpr std::uint32_t bands[] = {0xFF6F7E, 0xFFB35C, 0xFFE066, 0x8FD6A2, 0x6FB8F0, 0xA98BEA};
        std::vector<PixelRow> grid(16, PixelRow(30));
        for (int band = 0; band < 6; ++band)
            for (int j = 0; j < 16; ++j)
                for (int k = 0; k < 30; ++k) {
                    const double d = std::sqrt((k - 14.5) * (k - 14.5) + (15.0 - j) * (15.0 - j));
                    auto& cell = grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
                    // An outer band keeps a pixel that sits exactly on its inner edge.
                    if (!cell && d > 14 - band && d <= 15 - band)
                        cell = bands[band];
                }
        return image(grid);
    }();
    return sprite;
}

const std::shared_ptr<const Image>& mapleSeed()
{
    static const std::shared_ptr<const Image> sprite = [] {
        PixelCanvas canvas(19, 9);
        for (int step : {-1, 1})
            for (int i = 0; i <= 8; ++i) {
                const int x = 9 + step * (i + 1);
                const int e = ArtMath::roundHalfAway(0.35 * i);
                canvas.set(x, 6 + e, 0xF0C987);
                canvas.set(x, 5 + e, 0xD9A25E);
                if (i >= 2 && i <= 6)
                    canvas.set(x, 4 + e, 0xD9A25E);
                if (i % 3 == 1)
                    canvas.set(x, 5 + e, 0xA8743E);  // the vein
            }
        canvas.blob(9, 5, 2.2, 1.7, 0x8A5A35, 0xB07A47, std::nullopt);
        canvas.vspan(9, 0, 3, 0x6B8A3A);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return sprite;
}

}  // namespace PropArt
