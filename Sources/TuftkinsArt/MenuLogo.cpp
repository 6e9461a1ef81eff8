#include "MenuLogo.h"

#include <vector>

namespace MenuLogoColour {

constexpr std::uint32_t outline = 0x23331F;
constexpr std::uint32_t mossDark = 0x4F9A3E;  // also the stem
constexpr std::uint32_t mossLight = 0x8BD66A;
constexpr std::uint32_t leaf = 0x7CCF56;
constexpr std::uint32_t face = 0xF4E7C6;
constexpr std::uint32_t chin = 0xE2CFA2;
constexpr std::uint32_t eye = 0x2B2620;
constexpr std::uint32_t cheek = 0xF29AA8;
constexpr std::uint32_t hanger = 0x6B4428;
constexpr std::uint32_t lanternTop = 0xFFC845;
constexpr std::uint32_t lanternLeft = 0xFF9E2C;
constexpr std::uint32_t lanternRight = 0xFFE9A0;

}  // namespace MenuLogoColour

PixelCanvas MenuLogo::pixels(State state)
{
    using namespace MenuLogoColour;
    PixelCanvas c(columns, rows);
    c.rect(1, 3, 7, 3, face);
    c.hspan(2, 6, 6, face);
    c.hspan(2, 6, 2, chin);
    c.set(3, 4, eye);
    c.set(5, 4, eye);
    c.set(2, 3, cheek);
    c.set(6, 3, cheek);
    c.set(4, 7, mossDark);
    c.set(3, 8, leaf);
    c.set(5, 8, leaf);
    if (state == State::working) {
        c.set(4, 8, mossDark);
        c.set(2, 8, leaf);
        c.set(6, 8, leaf);
    }
    for (int x = 0; x <= 8; ++x) {
        c.set(x, 0, mossDark);
        c.set(x, 1, x % 3 == 1 ? mossLight : mossDark);
    }
    for (int x : {0, 2, 6, 8})
        c.set(x, 2, mossDark);
    c.set(1, 2, mossLight);
    c.set(7, 2, mossLight);
    if (state == State::waiting) {
        c.set(10, 7, hanger);
        c.set(9, 6, lanternTop);
        c.set(10, 6, lanternTop);
        c.set(9, 5, lanternLeft);
        c.set(10, 5, lanternRight);
    }
    // The outline rings what is drawn so far; it gets no ring of its own.
    const PixelCanvas drawn = c;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            if (!drawn.get(x, y))
                continue;
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && nx < columns && ny >= 0 && ny < rows && !drawn.get(nx, ny) && !c.get(nx, ny))
                    c.set(nx, ny, outline);
            }
        }
    return c;
}

std::shared_ptr<const Image> MenuLogo::image(State state)
{
    const auto small = pixels(state).image();
    const int w = small->width() * scale, h = small->height() * scale;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                small->pixel(x / scale, y / scale);
    return Image::make(w, h, std::move(out));
}

const std::shared_ptr<const Image>& MenuLogo::Cache::image(State state)
{
    auto& slot = images_[static_cast<std::size_t>(state)];
    if (!slot)
        slot = MenuLogo::image(state);
    return slot;
}
