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

}  // namespace SkyArt
