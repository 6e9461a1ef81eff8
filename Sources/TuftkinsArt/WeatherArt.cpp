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

}  // namespace WeatherArt
