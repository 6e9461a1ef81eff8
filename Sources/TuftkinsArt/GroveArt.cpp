#include "GroveArt.h"

#include "ArtRNG.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The recipes below are evaluated exactly as written, left to right, because
// several results are truncated to cells and other parts of the system compare
// pictures cell for cell.

namespace GroveArt {

namespace {

using std::nullopt;
constexpr double pi = std::numbers::pi;
// Toward zero, as every real-to-cell conversion of the recipes.
int cell(double v) { return ArtMath::truncate(v); }

struct Frame {
    PixelCanvas& c;
    double w;  // cells across, possibly 0 for a tiny size
    double h;
    double cx;
    int level;
};

void sunberry(Frame f, std::int64_t berries)
{
    auto& [c, w, h, cx, level] = f;
    ArtRNG rng(77);
    int n = level + 5;
    for (int t = 0; t < n; ++t) {
        double v = static_cast<double>(t) / (n - 1);
        double a = rng.next();
        double b = rng.next();
        double cc = rng.next();
        double x = (v * 0.64 + 0.18) * w + (a * 3 - 1.5);
        double y = (std::sin(v * pi) * 0.18 + 0.38) * h + (b * 2 - 1);
        double r = (cc * 0.09999999999999998 + 0.26) * h;
        c.blob(x, y, r * 1.1, r, 0x4E9A3C, 0x8BCB52, 0x2F6B2E);
    }
    c.outline(0.55);
    std::int64_t k = std::min<std::int64_t>(berries, 14);
    if (k <= 0)
        return;
    ArtRNG berry(991);
    double br = std::max(1.2, h * 0.08);
    for (std::int64_t i = 0; i < k; ++i) {
        double a = berry.next();
        double b = berry.next();
        double x = a * (w * 0.82 - w * 0.18) + w * 0.18;
        double y = b * (h * 0.75 - h * 0.25) + h * 0.25;
        c.blob(x, y, br, br, 0xF2683C, 0xFFD45E, 0xB23A2A);
    }
}

void bouncecap(Frame f, int variant)
{
    auto& [c, w, h, cx, level] = f;
    double squash = variant == 1 ? 0.82 : 1.0;
    double sw = w * 0.24;
    int sx = cell(cx - sw * 0.5);
    int sh = cell(squash * (h * 0.55));
    c.rect(sx, 0, cell(sw), sh, 0xEBDDC3);
    c.rect(sx, 0, std::max(1, cell(sw * 0.3)), sh, 0xC8B596);
    double s = h * 0.5 * squash;
    c.blob(cx, s + s * 0.45, w * 0.49, s * 0.62, 0xC4467A, 0xF07AA6, 0x8E2A5C);
    c.outline(0.55);
    ArtRNG rng(5);
    for (int i = 0; i < level + 3; ++i) {
        double a = rng.next();
        double b = rng.next();
        double cc = rng.next();
        double x = a * (w * 0.8 - w * 0.2) + w * 0.2;
        double y = s + s * (b * 0.5 + 0.35);
        double r = std::max(1.0, (cc * 0.030000000000000006 + 0.04) * w);
        // A spot beside the cap would hang in the air.
        if (c.get(cell(x), cell(y)))
            c.blob(x, y, r, r * 0.8, 0xFFF4E8, nullopt, nullopt);
    }
}

void lanternbloom(Frame f, bool night)
{
    auto& [c, w, h, cx, level] = f;
    int sw = std::max(1, cell(w * 0.08));
    int rows = cell(h * 0.72);
    for (int i = 0; i < rows; ++i)
        c.rect(cell(std::sin(i / h * 3.2) * w * 0.12 + cx), i, sw, 1, 0x3D7A3A);
    c.blob(cx - w * 0.2, h * 0.28, w * 0.2, h * 0.06, 0x5BAA47, 0x8CD066, nullopt);
    c.blob(w * 0.2 + cx, h * 0.45, w * 0.2, h * 0.06, 0x5BAA47, 0x8CD066, nullopt);
    double lx = w * 0.1 + cx;
    if (night)
        c.blob(lx, h * 0.74, w * 0.34, h * 0.2, 0xFFC845, 0xFFF1A6, 0xE08A1E);
    else
        c.blob(lx, h * 0.74, w * 0.34, h * 0.2, 0xF2A93B, 0xFFD782, 0xB86A1C);
    // A softer rim around the lit flower at night.
    c.outline(night ? 0.8 : 0.55);
    c.rect(cell(lx) - 1, cell(h * 0.53), 2, 2, night ? 0xFFFFFF : 0xFFE9B0);
}

void skyvine(Frame f, double heightPoints)
{
    auto& [c, w, h, cx, level] = f;
    int rows = cell(heightPoints / 3);
    for (int i = 0; i < rows; ++i) {
        double x = std::sin(i / 9.0) * 1.4 + 4;
        c.rect(cell(x), i, 3, 1, 0x3F8A3A);
        c.set(cell(x), i, 0x2D6A2C);
        if (i % 17 == 8) {
            c.line(x + 3, i, x + 7, i + 3, 0x6CC04A);
            c.set(cell(x) + 8, i + 2, 0x6CC04A);
        }
    }
    // Leaf pads 64 points apart, the first 56 points above the foot.
    int pads = std::max(1, cell((heightPoints - 36) / 64));
    for (int j = 0; j < pads; ++j) {
        double py = (j * 64 + 56) / 3.0;
        c.blob(15, py - 1.6, 11.5, 3, 0x6CC04A, 0xA6E36E, 0x3F8A3A);
        c.line(5, py - 1, 25, py - 2, 0x3F8A3A);
    }
    c.blob(5, h - 4, 4.5, 3.6, 0xF7B2D3, 0xFFE0EF, 0xC9709C);
    c.outline(0.55);
}

void snapjaw(Frame f, int variant)
{
    auto& [c, w, h, cx, level] = f;
    int stem = cell(h * 0.5);
    for (int i = 0; i < stem; ++i)
        c.rect(cell(cx) - 1, i, 3, 1, 0x3D7A3A);
    double lw = w * 0.22;
    double lh = h * 0.07;
    c.blob(cx - lw, h * 0.18, lw, lh, 0x5BAA47, nullopt, nullopt);
    c.blob(cx + lw, h * 0.26, lw, lh, 0x5BAA47, nullopt, nullopt);
    double my = h * 0.68;
    double gap = variant == 0 ? h * 0.14 : 0;
    c.blob(cx, my + gap, w * 0.42, h * 0.16, 0x7DBE3A, 0xB6E25C, 0x4C8A2A);
    c.blob(cx, my - gap, w * 0.42, h * 0.16, 0x7DBE3A, 0xB6E25C, 0x4C8A2A);
    if (variant == 0)
        c.blob(cx, my, w * 0.34, h * 0.14 * 0.9, 0xC23B4A, nullopt, 0x8A2233);
    c.outline(0.55);
    int n = level + 3;
    int d = std::max(1, n - 1);
    int yu = cell(my + gap - h * 0.06);
    int yl = cell(h * 0.06 + (my - gap));
    for (int i = 0; i < n; ++i) {
        int x = cell(i * (w * 0.6) / d + (w * -0.3 + cx));
        c.set(x, yu, 0xFFFFF0);
        c.set(x, yl, 0xFFFFF0);
    }
}

void wishwillow(Frame f, bool night)
{
    auto& [c, w, h, cx, level] = f;
    double tw = w * 0.12;
    int tx = cell(cx - tw * 0.5);
    int th = cell(h * 0.8);
    c.rect(tx, 0, cell(tw), th, 0x7A5232);
    c.rect(tx, 0, std::max(1, cell(tw * 0.35)), th, 0x5A3A22);
    c.line(cx, h * 0.5, w * -0.44 + cx, h * 0.55, 0x7A5232, 2);
    c.line(cx, h * 0.72, w * 0.42 + cx, h * 0.78, 0x7A5232, 2);
    struct Puff {
        double fx, fy, frx, fry;
    };
    constexpr Puff crown[] = {
        {0, 0.86, 0.3, 0.12}, {-0.24, 0.8, 0.24, 0.11}, {0.24, 0.8, 0.24, 0.11}, {-0.1, 0.92, 0.2, 0.08},
        {0.14, 0.93, 0.18, 0.07}};
    for (const Puff& p : crown)
        c.blob(p.fx * w + cx, p.fy * h, w * p.frx, h * p.fry, 0x7CBF52, 0xA9DC7A, 0x4E8A36);
    ArtRNG rng(31);
    std::uint32_t bead = night ? 0xFFF3A0 : 0xFFE9A8;
    int strands = level * 3 + 8;
    for (int k = 0; k < strands; ++k) {
        double a = rng.next();
        double b = rng.next();
        double cc = rng.next();
        double x = a * (w * 0.92 - w * 0.08) + w * 0.08;
        double top = (b * 0.12 + 0.74) * h;
        double length = (cc * 0.26 + 0.2) * h;
        double bottom = top - length;
        int last = cell(top);
        for (int l = cell(bottom); l < last; ++l)
            c.set(cell(std::sin(l / 5.0) * 0.8 + x), l, (l / 2) % 2 != 0 ? 0x4E8A36 : 0x7CBF52);
        if (rng.next() < 0.3)
            c.blob(x, bottom, 1.2, 1.2, bead, nullopt, nullopt);
    }
    c.outline(0.55);
}

void leafpile(Frame f)
{
    auto& [c, w, h, cx, level] = f;
    constexpr std::uint32_t colours[] = {0xE07A2E, 0xF2B33A, 0xC2462E, 0xD9935A, 0x9E5C34, 0xF2C94C};
    ArtRNG rng(83);
    for (int i = 0; i < 34; ++i) {
        double a = rng.next();
        double b = rng.next();
        double x = w * (a * 0.84 + 0.08);
        double heap = std::sin(a * pi) * (h * 0.85);
        double y = std::max(heap, 1.0) * b;
        c.blob(x, y, 1.6, 1.1, colours[i % 6], nullopt, nullopt);
    }
    c.outline(0.7);
}

void puffball(Frame f)
{
    auto& [c, w, h, cx, level] = f;
    c.line(cx, 0, (0.5 + cx), h * 0.62, 0x5E9E46);
    c.line(cx - 4, 0, cx - 1, 3, 0x6CC04A);
    c.line(cx + 4, 1, cx + 1, 3, 0x6CC04A);
    double hy = h * 0.76;
    double r = w * 0.36;
    for (int l = 0; l < 18; ++l) {
        double theta = l / 18.0 * 2 * pi;
        double x = std::cos(theta) * r + cx;
        double y = std::sin(theta) * r + hy;
        c.line(cx, hy, x, y, 0xF4F4EC);
        c.set(cell(x), cell(y), 0xFFFFFF);
    }
    c.blob(cx, hy, 1.4, 1.4, 0xC9B79C, nullopt, nullopt);
}

}  // namespace

std::shared_ptr<const Image> image(const Plant& plant, double width, double height, int variant, bool night)
{
    double w = std::trunc(width / 3);
    double h = std::trunc(height / 3);
    PixelCanvas canvas(std::max(1, cell(w)), std::max(1, cell(h)));
    Frame frame{canvas, w, h, w * 0.5, std::clamp(plant.level, 1, 5)};
    switch (plant.kind) {
    case Kind::sunberry: sunberry(frame, plant.berries); break;
    case Kind::bouncecap: bouncecap(frame, variant); break;
    case Kind::lanternbloom: lanternbloom(frame, night); break;
    case Kind::skyvine: skyvine(frame, height); break;
    case Kind::snapjaw: snapjaw(frame, variant); break;
    case Kind::wishwillow: wishwillow(frame, night); break;
    case Kind::leafpile: leafpile(frame); break;
    case Kind::puffball: puffball(frame); break;
    }
    if (plant.golden) {
        // Neighbouring cells mostly share a colour, so remember the last one tinted.
        std::uint32_t from = 0;
        std::uint32_t to = goldify(0);
        for (PixelCanvas::Cell& painted : canvas.px()) {
            if (!painted)
                continue;
            if (*painted != from) {
                from = *painted;
                to = goldify(from);
            }
            painted = to;
        }
    }
    return canvas.image();
}

std::uint32_t goldify(std::uint32_t colour)
{
    double r = (colour >> 16) & 0xFF;
    double g = (colour >> 8) & 0xFF;
    double b = colour & 0xFF;
    double l = (b * 0.11 + (g * 0.59 + r * 0.3)) / 255;
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(cell(v), 0, 255)); };
    return channel(std::min(150 * l + 120, 255.0)) * 65536 + channel(std::min(140 * l + 80, 255.0)) * 256 +
           channel(60 * l + 20);
}

std::shared_ptr<const Image> glow(double red, double green, double blue, double radius)
{
    int n = std::max(0, cell(2 * radius));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (int row = 0; row < n; ++row) {
        // The gradient is centred in bottom-up coordinates; stored rows run top first.
        double py = (n - 1 - row) + 0.5;
        for (int col = 0; col < n; ++col) {
            double px = col + 0.5;
            double t = std::hypot(px - radius, py - radius) / radius;
            if (!(t <= 1))
                continue;
            double alpha = 0.55 * (1 - t);
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(n) + static_cast<std::size_t>(col)] =
                byte(alpha) << 24 | byte(red * alpha) << 16 | byte(green * alpha) << 8 | byte(blue * alpha);
        }
    }
    return Image::make(n, n, std::move(pixels));
}

}  // namespace GroveArt
