#include "BridgeArt.h"

#include "Effects.h"

#include <algorithm>

namespace BridgeArt {

const std::shared_ptr<const Image>& plank()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({"wwwww", "ddddd"}, {{"w", 0xC98B4A}, {"d", 0x8A5A35}});
    return image;
}

const std::shared_ptr<const Image>& hook()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({"k...k", ".k.kg", "..k..", "..k.."}, {{"k", 0x7A5232}, {"g", 0x6CC04A}});
    return image;
}

std::shared_ptr<const Image> image(std::int64_t blocks, bool fromLeft, std::int64_t total)
{
    const int n = static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>({blocks, total, 4096})));
    PixelCanvas canvas(5 * n, 7);
    constexpr std::uint32_t wood = 0x8A5A35;
    for (int i = 0; i < n; ++i) {
        const int x0 = 5 * i;
        const bool even = i % 2 == 0;
        for (const int y : {0, 1}) {
            canvas.hspan(x0, x0 + 4, y, even ? 0xC98B4A : 0xB97E42);
            canvas.set(x0 + 4, y, wood);
        }
        if (even)
            canvas.vspan(x0 + 1, 2, 5, wood);
        canvas.hspan(x0, x0 + 4, 5, 0x5E9E46);
        if (i % 3 == 1) {
            canvas.set(x0 + 2, 6, 0x8BD66A);
            canvas.set(x0 + 3, 4, 0x8BD66A);
        }
        if (!even) {
            canvas.set(x0 + 1, 1, 0x6CC04A);
            canvas.set(x0 + 2, 1, 0x8BD66A);
        }
    }
    canvas.hspan(0, canvas.w() - 1, 0, 0x7A5232);
    return fromLeft ? canvas.image() : flipped(canvas).image();
}

PixelCanvas flipped(const PixelCanvas& canvas)
{
    PixelCanvas out(canvas.w(), canvas.h());
    for (int y = 0; y < canvas.h(); ++y)
        for (int x = 0; x < canvas.w(); ++x)
            if (const auto cell = canvas.get(canvas.w() - 1 - x, y))
                out.set(x, y, *cell);
    return out;
}

}  // namespace BridgeArt
