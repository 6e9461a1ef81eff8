#include "AdventureArt.h"

#include "Effects.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace AdventureArt {

const std::shared_ptr<const Image>& pebble()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({".gg.", "gGgg", ".gg."}, {{"g", 0x9C9488}, {"G", 0xC9C2B4}});
    return image;
}

const std::shared_ptr<const Image>& lantern()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(7, 9);
        canvas.blob(3.5, 5, 3.3, 3.8, 0xFF9A4A, 0xFFE09A, 0xE0703A);
        canvas.hspan(2, 4, 0, 0x8A5A35);
        canvas.hspan(2, 4, 8, 0x8A5A35);
        return canvas.image();
    }();
    return image;
}

std::shared_ptr<const Image> mine(bool night)
{
    PixelCanvas c(40, 22);
    for (int k = 0; k < 40; ++k) {
        const double u = (k + 0.5) / 40 * 2 - 1;
        const int e = ArtMath::truncate(20 * std::pow(std::max(1 - u * u, 0.0), 0.6));
        for (int y = 0; y <= std::max(e, 1) - 1; ++y) {
            std::uint32_t colour = 0x8A5A35;
            if (y >= e - 1)
                colour = 0x5DBB46;
            else if (y == e - 2)
                colour = k % 3 == 0 ? 0x5DBB46 : 0x8A5A35;
            else if ((7 * k + 3 * y) % 11 == 0)
                colour = 0x6B4428;
            else if (y <= 4 && (k + y) % 9 == 0)
                colour = 0xF2C94C;
            c.set(k, y, colour);
        }
    }
    c.outline(0.62);
    // The entrance, rail, cart and lamp sit on the hill without an outline.
    c.rect(15, 0, 10, 11, 0x1E1A22);
    c.rect(14, 0, 2, 12, 0x7A5232);
    c.rect(24, 0, 2, 12, 0x7A5232);
    c.rect(13, 11, 14, 2, 0x8A5A35);
    c.hspan(4, 37, 0, 0x6E6A78);
    c.rect(28, 1, 7, 3, 0x7A5232);
    for (const int x : {29, 31, 33})
        c.set(x, 4, 0x9C9488);
    c.set(30, 4, 0xD58CFF);
    c.set(32, 4, 0x8FE3FF);
    c.set(27, 8, 0x5E3B22);
    c.set(27, 9, 0x5E3B22);
    const std::uint32_t light = night ? 0xFFF3A0 : 0xFFC845;
    for (const auto& [x, y] : {std::pair{27, 10}, std::pair{26, 11}, std::pair{27, 11}, std::pair{28, 11}, std::pair{27, 12}})
        c.set(x, y, light);
    return c.image();
}

}  // namespace AdventureArt
