#include "Sensing/RootWallpaper.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace RootWallpaper {

std::optional<PixelBox> crop(int iw, int ih, Rect global, double primaryHeight)
{
    if (iw <= 0 || ih <= 0 || !(global.w > 0) || !(global.h > 0))
        return std::nullopt;
    // Root coordinates: x as it is, y from the top of the primary screen down.
    const double left = std::floor(global.minX());
    const double right = std::ceil(global.maxX());
    const double top = std::floor(primaryHeight - global.maxY());
    const double bottom = std::ceil(primaryHeight - global.minY());
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return std::nullopt;
    if (left < 0 || top < 0 || right > iw || bottom > ih)
        return std::nullopt;
    return PixelBox{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)};
}

std::shared_ptr<const Image> cut(const Image& image, PixelBox box)
{
    if (box.w <= 0 || box.h <= 0 || box.x < 0 || box.y < 0 || box.x + box.w > image.width() ||
        box.y + box.h > image.height())
        return nullptr;
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h));
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            pixels.push_back(image.pixel(x, y));
    return Image::make(box.w, box.h, std::move(pixels));
}

std::optional<std::uint32_t> ringColour(const std::vector<std::uint32_t>& picture, int w, int h)
{
    if (w <= 0 || h <= 0 || picture.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
        return std::nullopt;
    std::map<std::uint32_t, int> counts;
    const auto count = [&](int x, int y) {
        ++counts[0xFF000000u |
                 picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]];
    };
    for (int x = 0; x < w; ++x) {
        count(x, 0);
        if (h > 1)
            count(x, h - 1);
    }
    for (int y = 1; y + 1 < h; ++y) {
        count(0, y);
        if (w > 1)
            count(w - 1, y);
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most->first;
}

namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

// 32-bit pixels in the server's byte order as opaque ARGB.
std::vector<std::uint32_t> opaquePixels(const std::uint8_t* data, std::size_t count, bool bigEndian)
{
    std::vector<std::uint32_t> pixels(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + 4 * i;
        const std::uint32_t rgb = bigEndian ? (std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                                            : (std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
        // The desktop is opaque, whatever a depth-32 pixmap's alpha says.
        pixels[i] = 0xFF000000u | rgb;
    }
    return pixels;
}

class RootWindow final : public WallpaperSource {
public:
    RootWindow(xcb_connection_t* c, const xcb_screen_t& screen, xcb_atom_t property, bool bigEndian)
        : c_(c),
          root_(screen.root),
          width_(screen.width_in_pixels),
          height_(screen.height_in_pixels),
          rootDepth_(screen.root_depth),
          property_(property),
          bigEndian_(bigEndian)
    {}
    ~RootWindow() override { xcb_disconnect(c_); }
    RootWindow(const RootWindow&) = delete;
    RootWindow& operator=(const RootWindow&) = delete;

    // One small property read: the pixels are read again only when a setter
    // published another pixmap. (Watching the root's property events instead
    // would pile up every other root property's changes between two looks.)
    bool wallpaperChanged() override
    {
        const std::optional<xcb_pixmap_t> now = publishedPixmap();
        const bool changed = first_ || now != pixmap_;
        first_ = false;
        pixmap_ = now;
        return changed;
    }

    std::shared_ptr<const Image> wallpaper() override
    {
        if (!pixmap_)
            return nullptr;
        // Another client owns the pixmap; it may be gone, so every reply is checked.
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, *pixmap_), nullptr));
        if (!geometry || geometry->width == 0 || geometry->height == 0 ||
            (geometry->depth != 24 && geometry->depth != 32))
            return nullptr;
        return image(*pixmap_, PixelBox{0, 0, geometry->width, geometry->height});
    }

    int width() const override { return width_; }
    int height() const override { return height_; }

    std::optional<std::uint32_t> colourAround(PixelBox box) override
    {
        if (rootDepth_ != 24 && rootDepth_ != 32)
            return std::nullopt;
        const int left = std::max(box.x - 1, 0);
        const int top = std::max(box.y - 1, 0);
        const int right = std::min(box.x + box.w + 1, width_);
        const int bottom = std::min(box.y + box.h + 1, height_);
        if (right <= left || bottom <= top)
            return std::nullopt;
        // What the root shows there: the desktop program's window, or the
        // root's own background where nothing covers it.
        const auto around = image(root_, PixelBox{left, top, right - left, bottom - top});
        return around ? RootWallpaper::ringColour(around->pixels(), around->width(), around->height()) : std::nullopt;
    }

private:
    std::optional<xcb_pixmap_t> publishedPixmap()
    {
        if (xcb_connection_has_error(c_))
            return std::nullopt;
        Reply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, property_, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
            return std::nullopt;
        xcb_pixmap_t pixmap = 0;
        std::memcpy(&pixmap, xcb_get_property_value(property.get()), sizeof pixmap);
        return pixmap ? std::optional<xcb_pixmap_t>(pixmap) : std::nullopt;
    }

    // Depths 24 and 32 come as 32 bits a pixel, in the server's byte order.
    std::shared_ptr<const Image> image(xcb_drawable_t drawable, PixelBox box)
    {
        Reply<xcb_get_image_reply_t> picture(
            xcb_get_image_reply(c_,
                                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(box.x),
                                              static_cast<std::int16_t>(box.y), static_cast<std::uint16_t>(box.w),
                                              static_cast<std::uint16_t>(box.h), ~0u),
                                nullptr));
        if (!picture)
            return nullptr;
        const std::size_t length = static_cast<std::size_t>(xcb_get_image_data_length(picture.get()));
        const std::size_t count = static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h);
        if (length < 4 * count)
            return nullptr;
        return Image::make(box.w, box.h, opaquePixels(xcb_get_image_data(picture.get()), count, bigEndian_));
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    int width_;
    int height_;
    std::uint8_t rootDepth_;
    xcb_atom_t property_;
    bool bigEndian_;
    bool first_ = true;
    std::optional<xcb_pixmap_t> pixmap_;
};

}  // namespace

std::unique_ptr<WallpaperSource> openRoot()
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const char* name = "_XROOTPMAP_ID";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!screens.rem || !atom || atom->atom == XCB_ATOM_NONE) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<RootWindow>(c, *screens.data, atom->atom,
                                        setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST);
}

std::shared_ptr<const Image> readRootPixmap()
{
    const auto root = openRoot();
    if (!root)
        return nullptr;
    root->wallpaperChanged();
    return root->wallpaper();
}

}  // namespace RootWallpaper

std::shared_ptr<const Image> WallpaperPatches::patch(Rect global, double primaryHeight)
{
    if (!opened_) {
        opened_ = true;
        source_ = open_();
    }
    if (!source_)
        return nullptr;
    if (source_->wallpaperChanged())
        wallpaper_ = source_->wallpaper();
    if (wallpaper_) {
        const auto box = RootWallpaper::crop(wallpaper_->width(), wallpaper_->height(), global, primaryHeight);
        return box ? RootWallpaper::cut(*wallpaper_, *box) : nullptr;
    }
    // No wallpaper published: the icon goes under the colour around it.
    const auto box = RootWallpaper::crop(source_->width(), source_->height(), global, primaryHeight);
    if (!box)
        return nullptr;
    const auto colour = source_->colourAround(*box);
    if (!colour)
        return nullptr;
    return Image::make(
        box->w, box->h,
        std::vector<std::uint32_t>(static_cast<std::size_t>(box->w) * static_cast<std::size_t>(box->h), *colour));
}
