#include "AdventureArt.h"

#include "Effects.h"
#include "PixelCanvas.h"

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

}  // namespace AdventureArt
