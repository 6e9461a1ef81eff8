#pragma once
// The desktop's wallpaper as the root window's background pixmap
// (_XROOTPMAP_ID, which wallpaper setters publish), and the piece of it
// under a rectangle, to cover a desktop icon that seems to move.

#include "Engine/Geometry.h"
#include "Image.h"

#include <functional>
#include <memory>
#include <optional>

// Pixels of an image, row 0 at the top.
struct PixelBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const PixelBox&) const = default;
};

namespace RootWallpaper {
// The pixels under a global rectangle (y up, origin at the primary
// screen's bottom-left) in a root-sized picture of iw × ih pixels: the
// smallest whole-pixel box that holds it. None when it does not lie
// wholly inside the picture.
std::optional<PixelBox> crop(int iw, int ih, Rect global, double primaryHeight);
// A copy of those pixels; none for a box outside the image.
std::shared_ptr<const Image> cut(const Image& image, PixelBox box);
// The root window's background pixmap on the display of DISPLAY; none
// when no wallpaper setter published one or it cannot be read.
std::shared_ptr<const Image> readRootPixmap();
}  // namespace RootWallpaper

// Loads the wallpaper on first use and keeps it; a failed load is tried
// again on the next call.
class WallpaperPatches {
public:
    explicit WallpaperPatches(std::function<std::shared_ptr<const Image>()> load = RootWallpaper::readRootPixmap)
        : load_(std::move(load))
    {
    }
    std::shared_ptr<const Image> patch(Rect global, double primaryHeight);

private:
    std::function<std::shared_ptr<const Image>()> load_;
    std::shared_ptr<const Image> wallpaper_;
};
