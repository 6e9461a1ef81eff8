#include "PlanArt.h"

#include "PixelCanvas.h"

#include <algorithm>
#include <unordered_map>

namespace PlanArt {

std::shared_ptr<const Image> bridge(int total, int done)
{
    const int n = total >= 2 ? total : 1;
    // Plans hold at most a few dozen steps; a wild count draws its first
    // maxBridgeBlocks instead of overflowing the width or exhausting memory.
    const int blocks = std::min(n, maxBridgeBlocks);
    PixelCanvas canvas(6 * blocks, 4);
    for (int i = 0; i < blocks; ++i) {
        const int x0 = 6 * i;
        if (i < done) {
            canvas.hspan(x0 + 1, x0 + 3, 0, 0x6E6A60);
            canvas.hspan(x0, x0 + 4, 1, 0x9C978A);
            canvas.hspan(x0, x0 + 4, 2, 0xB8B3A6);
            canvas.set(x0 + 2, 2, 0xF7FF9C);
            canvas.hspan(x0 + 1, x0 + 3, 3, i % 2 == 0 ? 0x6CC04A : 0x8BD66A);
        } else {
            canvas.set(x0 + 1, 2, 0xD9D2C5);
            canvas.set(x0 + 3, 2, 0xD9D2C5);
            canvas.set(x0, 1, 0xD9D2C5);
            canvas.set(x0 + 4, 1, 0xD9D2C5);
        }
    }
    return canvas.image();
}

std::shared_ptr<const Image> pack(int level)
{
    constexpr std::uint32_t colours[] = {0x6E8B5A, 0x7A8B4A, 0x9A7A3A, 0xC2562C, 0xD8455A};
    const int L = std::clamp(level, 0, 4);
    const int b = L + L / 2;
    const std::uint32_t c = colours[L];
    PixelCanvas canvas(L + 7, b + 7);
    // The body is the rectangle x 1 … L + 5, y 0 … b + 4 with its corners rounded off.
    for (int k = 0; k <= L + 4; ++k)
        for (int y = 0; y <= b + 4; ++y) {
            const int o = std::max({2 - k, k - (L + 2), 0});
            const int u = std::max({2 - y, y - (b + 2), 0});
            if (o * o + u * u < 7)
                canvas.set(k + 1, y, c);
        }
    canvas.hspan(1, L + 5, b + 3, PixelCanvas::darken(c, 0.8));  // flap seam
    canvas.hspan(2, L + 4, 1, PixelCanvas::darken(c, 0.85));     // pocket
    canvas.hspan(2, L + 4, 2, PixelCanvas::darken(c, 0.85));
    canvas.set((L + 5) / 2 + 1, 2, 0xF2C94C);  // buckle
    if (level >= 3) {
        canvas.set(L + 5, b + 5, 0xF1E4C8);
        canvas.set(L + 6, b + 4, 0xF1E4C8);
    }
    canvas.outline(0.7);
    return canvas.image();
}

}  // namespace PlanArt

namespace PackLevelCache {

std::shared_ptr<const Image> image(int level)
{
    static std::unordered_map<int, std::shared_ptr<const Image>> cache;
    auto [it, inserted] = cache.try_emplace(level);
    if (inserted)
        it->second = PlanArt::pack(level);
    return it->second;
}

}  // namespace PackLevelCache
