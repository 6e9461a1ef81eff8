#include "X11AreaCapture.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

class Capture final : public ScreenText::AreaCapture {
public:
    Capture(xcb_connection_t* connection, const xcb_screen_t& screen, bool msbFirst)
        : connection_(connection),
          root_(screen.root),
          width_(screen.width_in_pixels),
          height_(screen.height_in_pixels),
          msbFirst_(msbFirst)
    {}
    ~Capture() override { xcb_disconnect(connection_); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::optional<ScreenText::GreyPicture> capture(const Rect& area) override
    {
        // The picture has the window's size; only its on-screen part is read.
        const int x = static_cast<int>(std::lround(area.x));
        const int y = static_cast<int>(std::lround(area.y));
        const int w = static_cast<int>(area.w);
        const int h = static_cast<int>(area.h);
        if (w <= 0 || h <= 0 || xcb_connection_has_error(connection_))
            return std::nullopt;
        const int left = std::max(x, 0);
        const int top = std::max(y, 0);
        const int right = std::min(x + w, static_cast<int>(width_));
        const int bottom = std::min(y + h, static_cast<int>(height_));
        ScreenText::GreyPicture picture{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 255)};
        if (right <= left || bottom <= top)
            return picture;

        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(left),
                          static_cast<std::int16_t>(top), static_cast<std::uint16_t>(right - left),
                          static_cast<std::uint16_t>(bottom - top), ~0u),
            nullptr);
        if (!reply)
            return std::nullopt;
        const int readW = right - left;
        const int readH = bottom - top;
        const auto* data = xcb_get_image_data(reply);
        const std::size_t length = static_cast<std::size_t>(xcb_get_image_data_length(reply));
        const std::size_t stride = static_cast<std::size_t>(readW) * 4;
        if (reply->depth < 24 || length < stride * static_cast<std::size_t>(readH)) {
            std::free(reply);
            return std::nullopt;
        }
        // 32-bit pixels, red, green, blue from the high byte down.
        const int r = msbFirst_ ? 1 : 2;
        const int g = msbFirst_ ? 2 : 1;
        const int b = msbFirst_ ? 3 : 0;
        for (int row = 0; row < readH; ++row) {
            const std::uint8_t* in = data + static_cast<std::size_t>(row) * stride;
            std::uint8_t* out = picture.pixels.data() + static_cast<std::size_t>(top - y + row) * w + (left - x);
            for (int col = 0; col < readW; ++col, in += 4)
                out[col] = static_cast<std::uint8_t>((in[r] * 77 + in[g] * 150 + in[b] * 29) >> 8);
        }
        std::free(reply);
        return picture;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::uint16_t width_;
    std::uint16_t height_;
    bool msbFirst_;
};

}  // namespace

std::unique_ptr<ScreenText::AreaCapture> X11AreaCapture::open()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    bool thirtyTwoBits = false;
    if (screens.rem) {
        for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
            if (formats.data->depth == screens.data->root_depth)
                thirtyTwoBits = formats.data->bits_per_pixel == 32;
    }
    if (!screens.rem || screens.data->root_depth < 24 || !thirtyTwoBits) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<Capture>(connection, *screens.data, setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST);
}
