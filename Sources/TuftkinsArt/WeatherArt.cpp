#include "WeatherArt.h"

#include "Effects.h"
#include "PixelCanvas.h"

#include <cmath>

namespace WeatherArt {

const std::shared_ptr<const Image>& rainbow()
{
    static const std::shared_ptr<const Image> image = [] {
        constexpr std::uint32_t bands[] = {0xFF6B6B, 0xFFB45C, 0xFFE45C, 0x7BD66A, 0x5FB8FF, 0xB98CFF};
        PixelCanvas canvas(40, 21);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 40; ++x) {
                // Truncation sends distances just past the rim (d in (-1, 0)) to the red
                // band too, which makes red two pixels wide.
                const double d = 20 - std::sqrt((x - 19.5) * (x - 19.5) + static_cast<double>(y) * y);
                const int k = ArtMath::truncate(d);
                if (k >= 0 && k <= 5)
                    canvas.set(x, y, bands[k]);
            }
        return canvas.image();
    }();
    return image;
}

const std::shared_ptr<const Image>& sun()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({"..y..", ".yYy.", "yYYYy", ".yYy.", "..y.."}, {{"y", 0xFFC845}, {"Y", 0xFFF3A0}});
    return image;
}

const std::shared_ptr<const Image>& block()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({"wwww", "wddw", "wwww"}, {{"w", 0xC98B4A}, {"d", 0xA9743F}});
    return image;
}

const std::shared_ptr<const Image>& scroll()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({"kwwwk", ".www.", ".www.", "kwwwk"}, {{"k", 0xC98B4A}, {"w", 0xFFF6DA}});
    return image;
}

std::shared_ptr<const Image> cloud(bool storm)
{
    struct Puff {
        double cx, cy, r;
    };
    // Later puffs paint over earlier ones.
    static constexpr Puff puffs[] = {{7, 5, 5}, {13, 7, 6}, {19, 5, 5}, {11, 3, 4}, {16, 3, 4}};
    PixelCanvas canvas(26, 12);
    for (const Puff& p : puffs) {
        if (storm)
            canvas.blob(p.cx, p.cy, p.r, 0.8 * p.r, 0x6E7790, 0x9AA3BA, 0x4A5168);
        else
            canvas.blob(p.cx, p.cy, p.r, 0.8 * p.r, 0xDCE6F2, 0xFFFFFF, 0xB4C2D6);
    }
    canvas.outline(0.7);
    return canvas.image();
}

}  // namespace WeatherArt
