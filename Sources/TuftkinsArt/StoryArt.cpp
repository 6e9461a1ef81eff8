#include "StoryArt.h"

#include "Effects.h"
#include "PixelCanvas.h"

namespace StoryArt {

const std::shared_ptr<const Image>& gliderLeaf()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(16, 7);
        canvas.blob(8, 4, 7.6, 2.6, 0x6CC04A, 0xA6E36E, 0x3F8A3A);
        canvas.line(1, 4, 15, 4, 0x3E7A34);
        for (int y = 0; y <= 2; ++y)
            canvas.set(8, y, 0x6B4428);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return image;
}

const std::shared_ptr<const Image>& pot()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({".kkkkk.", "kpppppk", "kpppppk", ".kkkkk.", "..f.f..", ".fFfFf."},
                        {{"k", 0x3A3A44}, {"p", 0x5A5A68}, {"f", 0xFF9A3A}, {"F", 0xFFE45C}});
    return image;
}

}  // namespace StoryArt
