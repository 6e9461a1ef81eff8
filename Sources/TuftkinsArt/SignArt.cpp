#include "SignArt.h"

#include "PixelCanvas.h"

#include <cmath>

namespace SignArt {

namespace {

constexpr std::uint32_t face = 0xF1E4C8;

// Every cell of the box whose centre lies in the circle of radius r around (cx, cy).
template <class Paint>
void disc(int x0, int x1, int y0, int y1, double cx, double cy, double r, Paint&& paint)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double u = (x + 0.5 - cx) / r;
            const double v = (y + 0.5 - cy) / r;
            if (u * u + v * v <= 1)
                paint(x, y, u, v);
        }
}

void battery(PixelCanvas& c)
{
    c.rect(3, 9, 8, 5, 0x3A3A3A);
    c.vspan(11, 10, 12, 0x3A3A3A);
    c.rect(4, 10, 6, 3, face);
    c.rect(4, 10, 2, 3, 0xE8574A);
}

void noSignal(PixelCanvas& c)
{
    for (double r : {5.0, 3.4, 1.8})
        for (int i = 0; i < 21; ++i) {
            const double a = 0.75 + 0.08 * i;
            c.set(ArtMath::roundHalfAway(7 + r * std::cos(a)), ArtMath::roundHalfAway(8 + r * std::sin(a)), 0x9AA3AE);
        }
    c.set(7, 8, 0x9AA3AE);
    c.line(3, 14, 11, 8, 0xE8574A);
}

void meeting(PixelCanvas& c)
{
    disc(1, 12, 6, 16, 7, 11.5, 4.2, [&](int x, int y, double u, double v) {
        c.set(x, y, v < -0.45 || 0.5 * u - 0.85 * v > 0.62 ? 0xD8DEE6 : 0xFFFFFF);
    });
    for (int i = 0; 0.3 * i < 6.28; ++i) {
        const double a = 0.3 * i;
        c.set(ArtMath::roundHalfAway(7 + 4.2 * std::cos(a)), ArtMath::roundHalfAway(11.5 + 4.2 * std::sin(a)),
              0x5A6A7A);
    }
    c.line(7, 11.5, 7, 14.5, 0x2A3440);
    c.line(7, 11.5, 9.5, 11.5, 0xE8574A);
}

void bedtime(PixelCanvas& c)
{
    disc(1, 10, 6, 16, 6, 11.5, 3.6, [&](int x, int y, double u, double v) {
        c.set(x, y, v < -0.45 || 0.5 * u - 0.85 * v > 0.62 ? 0xE8C050 : 0xFFE27A);
    });
    disc(3, 11, 8, 16, 7.6, 12.6, 3, [&](int x, int y, double, double) { c.set(x, y, face); });
    c.hspan(10, 12, 14, 0x6A7AB8);
    c.set(11, 13, 0x6A7AB8);
    c.hspan(10, 12, 12, 0x6A7AB8);
}

void hungry(PixelCanvas& c)
{
    c.hspan(3, 11, 9, 0x8A5A35);
    c.hspan(4, 10, 8, 0xB07A4A);
    c.hspan(5, 9, 7, 0x8A5A35);
    disc(8, 12, 11, 15, 10.5, 13.5, 1.4, [&](int x, int y, double u, double v) {
        c.set(x, y, -0.6 * u + 0.8 * v > 0.45 ? 0xF27BA0 : 0xD9446A);
    });
    c.set(10, 15, 0x5E9E46);
    c.set(7, 12, 0xC8BCA8);
    c.set(8, 13, 0xC8BCA8);
}

void waiting(PixelCanvas& c)
{
    c.hspan(4, 10, 15, 0x8A5A35);
    c.hspan(4, 10, 7, 0x8A5A35);
    const auto row = [&](int width, int y, std::uint32_t colour) { c.hspan(7 - width / 2, 7 - width / 2 + width - 1, y, colour); };
    row(5, 14, 0xBFE3F2);
    row(3, 13, 0xBFE3F2);
    row(1, 12, 0xBFE3F2);
    row(1, 10, 0xBFE3F2);
    row(3, 9, 0xE8C050);
    row(5, 8, 0xE8C050);
    c.set(7, 11, 0xE8C050);
}

}  // namespace

std::shared_ptr<const Image> image(Sign sign)
{
    PixelCanvas c(15, 17);
    c.vspan(7, 0, 6, 0x6B4428);
    c.rect(0, 6, 15, 11, 0x8A5A35);
    c.rect(1, 7, 13, 9, face);
    switch (sign) {
    case Sign::battery: battery(c); break;
    case Sign::noSignal: noSignal(c); break;
    case Sign::meeting: meeting(c); break;
    case Sign::bedtime: bedtime(c); break;
    case Sign::hungry: hungry(c); break;
    case Sign::waiting: waiting(c); break;
    }
    c.outline(0.7);
    return c.image();
}

}  // namespace SignArt
