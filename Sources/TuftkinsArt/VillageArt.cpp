#include "VillageArt.h"

#include "ArtRNG.h"
#include "PixelCanvas.h"

namespace VillageArt {

std::shared_ptr<const Image> path(int widthPx)
{
    const int n = widthPx >= 5 ? widthPx : 4;
    PixelCanvas canvas(n, 3);
    // A negative width seeds as its two's complement: any seed will do, and
    // the picture is the 4-pixel path either way.
    ArtRNG rng(static_cast<std::uint64_t>(static_cast<std::int64_t>(widthPx)) + 5);
    for (int x = 0; x < n; ++x) {
        canvas.set(x, 0, 0x8A6A4A);
        canvas.set(x, 1, x % 7 == 3 ? 0xA8886A : 0x9C7A58);
        // One or two draws per column, always in this order.
        if (rng.next() < 0.08)
            canvas.set(x, 2, 0xB8B6AE);
        else if (rng.next() < 0.06)
            canvas.set(x, 2, 0x5DBB46);
    }
    return canvas.image();
}

}  // namespace VillageArt
