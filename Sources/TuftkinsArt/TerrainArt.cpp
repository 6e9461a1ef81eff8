#include "TerrainArt.h"

#include "PixelCanvas.h"

#include <utility>

namespace TerrainArt {

const std::shared_ptr<const Image>& pulley()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(7, 9);
        canvas.blob(3.5, 2.6, 2.3, 2.6, 0xD9A25E, 0xF0C987, 0xB07A3E);
        canvas.hspan(1, 5, 5, 0x7A5232);  // axle bar
        canvas.hspan(0, 6, 4, 0x8A5A35);  // cable, with darker strands
        for (int x : {1, 3, 5})
            canvas.set(x, 4, 0x6B4428);
        for (auto [x, y] : {std::pair{3, 6}, {3, 7}, {4, 8}, {2, 8}})
            canvas.set(x, y, 0x6B8A3A);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return image;
}

const std::shared_ptr<const Image>& zipPost()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(5, 10);
        canvas.rect(1, 0, 3, 9, 0x8A5A35);
        canvas.vspan(1, 0, 8, 0x5E3B22);  // the shaded left side
        for (int x : {0, 1, 2, 4})
            canvas.set(x, 9, 0x5E3B22);
        canvas.set(3, 9, 0x6CC04A);
        canvas.set(4, 8, 0x8BD66A);
        canvas.set(0, 6, 0x6CC04A);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return image;
}

}  // namespace TerrainArt
