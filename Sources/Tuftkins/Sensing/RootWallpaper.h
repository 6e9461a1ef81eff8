#pragma once
// The desktop's wallpaper as the root window's background pixmap
// (_XROOTPMAP_ID, which wallpaper setters publish), and the piece of it
// under a rectangle, to cover a desktop icon that seems to move. Without a
// published pixmap the icon is covered with the colour the desktop shows
// around it.

#include "Engine/Geometry.h"
#include "Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Pixels of an image, row 0 at the top.
struct PixelBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const PixelBox&) const = default;
};

// The root window as a wallpaper's source. Used on the main thread.
class WallpaperSource {
public:
    virtual ~WallpaperSource() = default;
    // The published wallpaper changed since the last call (true at the first).
    virtual bool wallpaperChanged() = 0;
    // The published pixmap's pixels; none when none is published or it
    // cannot be read.
    virtual std::shared_ptr<const Image> wallpaper() = 0;
    // The root window's size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The colour shown most along the ring of pixels just outside `box`
    // (opaque ARGB); none when it cannot be read.
    virtual std::optional<std::uint32_t> colourAround(PixelBox box) = 0;
};

namespace RootWallpaper {
// The pixels under a global rectangle (y up, origin at the primary
// screen's bottom-left) in a root-sized picture of iw × ih pixels: the
// smallest whole-pixel box that holds it. None when it does not lie
// wholly inside the picture.
std::optional<PixelBox> crop(int iw, int ih, Rect global, double primaryHeight);
// A copy of those pixels; none for a box outside the image.
std::shared_ptr<const Image> cut(const Image& image, PixelBox box);
// The most frequent colour among the pixels of `picture` (w × h, row by
// row, any alpha) that lie on its outermost ring, made opaque; none for an
// empty picture.
std::optional<std::uint32_t> ringColour(const std::vector<std::uint32_t>& picture, int w, int h);
// The root window of the display of DISPLAY, on a connection of its own
// that watches the wallpaper property; none when the display cannot be opened.
std::unique_ptr<WallpaperSource> openRoot();
// The root window's background pixmap; none when no wallpaper setter
// published one or it cannot be read.
std::shared_ptr<const Image> readRootPixmap();
}  // namespace RootWallpaper

// Reads the wallpaper once per change of the published pixmap; without one
// the patch is the colour around the icon. The source is opened on first
// use, once: without a display there is never a patch.
class WallpaperPatches {
public:
    explicit WallpaperPatches(std::function<std::unique_ptr<WallpaperSource>()> open = RootWallpaper::openRoot)
        : open_(std::move(open))
    {
    }
    std::shared_ptr<const Image> patch(Rect global, double primaryHeight);

private:
    std::function<std::unique_ptr<WallpaperSource>()> open_;
    bool opened_ = false;
    std::unique_ptr<WallpaperSource> source_;
    std::shared_ptr<const Image> wallpaper_;
};
