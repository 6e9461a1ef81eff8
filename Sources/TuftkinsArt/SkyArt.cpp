#include "SkyArt.h"

#include "Effects.h"
#include "PixelCanvas.h"

namespace SkyArt {

const std::shared_ptr<const Image>& shard()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({"..w..", ".wYw.", "wYYYw", ".wYw.", "..w.."}, {{"w", 0xFFFFFF}, {"Y", 0xFFE45C}});
    return image;
}

const std::shared_ptr<const Image>& seedBall()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(5, 5);
        canvas.blob(2.5, 2.5, 2.3, 2.3, 0xE2B45A, 0xFFE7A6, 0x9C6E2A);
        return canvas.image();
    }();
    return image;
}

const std::shared_ptr<const Image>& liftCloud()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(15, 5);
        canvas.blob(4, 2.6, 3.6, 2.2, 0xF4F7FF, 0xFFFFFF, 0xC9D6EE);
        canvas.blob(9.5, 3, 4.2, 2.3, 0xF4F7FF, 0xFFFFFF, 0xC9D6EE);
        canvas.blob(7, 1.6, 6.5, 1.6, 0xE8EEFA, std::nullopt, 0xC9D6EE);
        canvas.outline(0.8);
        return canvas.image();
    }();
    return image;
}

}  // namespace SkyArt
