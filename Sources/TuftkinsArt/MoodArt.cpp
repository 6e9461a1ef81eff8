#include "MoodArt.h"

#include "CanvasRows.h"

#include <unordered_map>
#include <utility>

namespace MoodArt {

std::shared_ptr<const Image> thought(int dots)
{
    static std::unordered_map<int, std::shared_ptr<const Image>> cache;
    if (auto it = cache.find(dots); it != cache.end())
        return it->second;
    constexpr std::uint32_t white = 0xFFFFFF;
    constexpr std::uint32_t shade = 0xE6EAF2;
    PixelCanvas canvas(17, 12);
    canvas.blob(6, 7.5, 4.2, 3.2, white, std::nullopt, shade);
    canvas.blob(11, 7.8, 4.4, 3.4, white, std::nullopt, shade);
    canvas.blob(8.5, 9.2, 3.6, 2.4, white, std::nullopt, shade);
    for (auto [x, y] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}, {1, 0}})
        canvas.set(x, y, white);
    canvas.set(3, 1, shade);
    for (int k = 1; k <= 3; ++k) {
        const std::uint32_t colour = dots >= k ? 0x6E7891 : 0xC9CFDC;
        const int x = 2 + 3 * k;
        canvas.hspan(x, x + 1, 7, colour);
    }
    // The bubble is white on white; a dark rim on it would read as a grey cloud.
    CanvasRows::outlineKeepingWhite(canvas, 0.7);
    auto image = canvas.image();
    cache.emplace(dots, image);
    return image;
}

}  // namespace MoodArt
