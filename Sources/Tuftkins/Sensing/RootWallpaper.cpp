#include "Sensing/RootWallpaper.h"

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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

namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

struct Connection {
    xcb_connection_t* c = nullptr;
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

}  // namespace

std::shared_ptr<const Image> readRootPixmap()
{
    Connection connection;
    int screenNumber = 0;
    connection.c = xcb_connect(nullptr, &screenNumber);
    if (!connection.c || xcb_connection_has_error(connection.c))
        return nullptr;
    xcb_connection_t* c = connection.c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    const xcb_window_t root = screens.data->root;

    const char* name = "_XROOTPMAP_ID";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return nullptr;
    Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
        return nullptr;
    xcb_pixmap_t pixmap = 0;
    std::memcpy(&pixmap, xcb_get_property_value(property.get()), sizeof pixmap);

    // Another client owns the pixmap; it may be gone, so every reply is checked.
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0 || (geometry->depth != 24 && geometry->depth != 32))
        return nullptr;
    const int w = geometry->width;
    const int h = geometry->height;
    Reply<xcb_get_image_reply_t> picture(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, geometry->width, geometry->height, ~0u), nullptr));
    if (!picture)
        return nullptr;
    // Depths 24 and 32 come as 32 bits a pixel, in the server's byte order.
    const std::size_t length = static_cast<std::size_t>(xcb_get_image_data_length(picture.get()));
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    if (length < stride * static_cast<std::size_t>(h))
        return nullptr;
    const bool bigEndian = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    const std::uint8_t* data = xcb_get_image_data(picture.get());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* p = data + 4 * i;
        const std::uint32_t rgb = bigEndian ? (std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                                            : (std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
        // The desktop is opaque, whatever a depth-32 pixmap's alpha says.
        pixels[i] = 0xFF000000u | rgb;
    }
    return Image::make(w, h, std::move(pixels));
}

}  // namespace RootWallpaper

std::shared_ptr<const Image> WallpaperPatches::patch(Rect global, double primaryHeight)
{
    if (!wallpaper_)
        wallpaper_ = load_();
    if (!wallpaper_)
        return nullptr;
    const auto box = RootWallpaper::crop(wallpaper_->width(), wallpaper_->height(), global, primaryHeight);
    return box ? RootWallpaper::cut(*wallpaper_, *box) : nullptr;
}
