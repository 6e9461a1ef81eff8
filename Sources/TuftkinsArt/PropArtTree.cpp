// The tree that grows under a branch or treehouse shelf: a seeded, swaying
// trunk with branches, leaf clusters, vines, a crown and the shelf's prop
// branch, dressed by the month.

#include "ArtRNG.h"
#include "PixelCanvas.h"
#include "PropArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace PropArt {

namespace {

struct TreeColours {
    std::uint32_t light, dark, mid;
};

struct TreeBranch {
    double y;
    double dir;
    double len;
    double rise;
    bool prop;
};

class TreePainter {
public:
    TreePainter(int heightPx, int shelfPx, std::uint64_t seed, int month)
        : R_(std::max(heightPx, 30)), H_(R_ + 12), shelfPx_(shelfPx), canvas_(132, R_ + 12), rng_(seed * 31 + 17)
    {
        spring_ = month >= 3 && month <= 5;
        autumn_ = month >= 9 && month <= 11;
        winter_ = month == 12 || month <= 2;
        v_ = static_cast<int>(seed % 6);
        evergreen_ = v_ == 1;
        bare_ = winter_ && !evergreen_;
        winterMonth_ = month == 12 || month == 1 || month == 2;
        bark_ = v_ == 3 ? TreeColours{0xF0ECE2, 0x5A5650, 0xD8D2C4} : TreeColours{0xA9743F, 0x5E3B22, 0x8A5A35};
        static constexpr std::uint32_t green[6][3] = {{0x6CC04A, 0xA6E36E, 0x3E8E3A}, {0x3E8E5A, 0x6CB87A, 0x2A6640},
                                                      {0x7CC24E, 0xB0E37A, 0x4A8E36}, {0x9ACD5A, 0xC8EC8A, 0x6A9E3A},
                                                      {0x6CC04A, 0xA6E36E, 0x3E8E3A}, {0x8CC860, 0xBCE68C, 0x5E9A44}};
        static constexpr std::uint32_t turned[6][3] = {{0xE08A2C, 0xF2B45C, 0xA8521E}, {0x3E8E5A, 0x6CB87A, 0x2A6640},
                                                       {0xC8402E, 0xE8705A, 0x8E2A20}, {0xE8C04A, 0xF8E07A, 0xB8902A},
                                                       {0xD8644A, 0xF0957A, 0xA8402E}, {0xC8C04A, 0xE4DC7A, 0x8E8A2E}};
        const auto& leaves = autumn_ ? turned[v_] : green[v_];
        leafMid_ = leaves[0];
        leafLight_ = leaves[1];
        leafDark_ = leaves[2];
    }

    std::shared_ptr<const Image> paint(bool mirror)
    {
        lean_ = rng_.next() * 11 - 3;
        sway_ = rng_.next() * 1.8000000000000003 + 2.4;
        phase_ = rng_.next() * 3;

        // Branches.
        std::vector<TreeBranch> branches;
        const int k = H_ / 24;
        const int slots = k < 4 ? k + 3 : 7;
        const int spacing = k < 4 ? k + 2 : 6;
        for (int i = 0; i < slots; ++i) {
            const double y = R_ * (i * 0.64 / spacing + 0.26) + (rng_.next() * 8 - 4);
            if (std::abs(y - shelfPx_) <= 7)
                continue;
            double dir = -1;
            if (i % 3 != 1)
                dir = rng_.next() < 0.8 ? 1 : -1;
            const double g = std::min(R_ / 130.0 + 0.75, 1.7);
            double len = g * (rng_.next() * 19 + 17);
            if (dir < 0)
                len = std::min(len * 0.7, 26.0);
            else
                len = std::min(len, 50.0);
            const double rise = rng_.next() * 12 + 4;
            branches.push_back({y, dir, len, rise, false});
        }
        branches.push_back({static_cast<double>(shelfPx_ - 4), -1, 30, 3, true});

        // Crown.
        {
            const double t = (R_ - 2.0) / R_;
            const double x0 = X(t);
            const double y0 = R_ - 2;
            const double c = std::min(R_ / 160.0 + 0.8, 1.5);
            static constexpr double crown[9][3] = {{-11, -5, 9}, {9, -3, 9},   {0, 0, 8},   {-4, -11, 7}, {17, -9, 7.5},
                                                   {-16, -11, 6}, {6, -14, 6.5}, {22, -15, 5.5}, {28, -8, 6}};
            for (const auto& e : crown)
                leafCluster(x0 + e[0] * c, y0 + e[1] * std::min(c, 1.2), e[2] * std::min(c, 1.25));
        }

        // Trunk.
        for (int y = 0; y < R_; ++y) {
            const double t = static_cast<double>(y) / R_;
            const double w = W(t);
            const int left = ArtMath::roundHalfAway(X(t) - w / 2);
            const int right = ArtMath::roundHalfAway(X(t) + w / 2);
            const int last = right - left - 1;
            for (int x = left; x < right; ++x) {
                const int pos = x - left;
                std::uint32_t c;
                if (pos == 0 || (pos == 1 && w > 7))
                    c = bark_.dark;
                else
                    c = (((y + 3 * x) % 13 + 13) % 13 == 0 || ((x + 2 * y) % 17 + 17) % 17 == 0) ? bark_.dark : bark_.mid;
                if (pos == last && w > 4)
                    c = bark_.light;
                if (pos == last - 1 && w > 8 && y % 5 != 0)
                    c = bark_.light;
                canvas_.set(x, y, c);
            }
        }

        // Roots.
        const double X0 = X(0);
        static constexpr double roots[5][3] = {{-1, 12, 5}, {1, 11, 5}, {-1, 6, 2.5}, {1, 5, 3}, {0.3, 3, 1}};
        for (const auto& r : roots)
            canvas_.line(X(r[2] / R_) + r[0] * 3, r[2], X0 + r[0] * r[1], 0, r[0] < 0 ? bark_.dark : bark_.mid, 2);

        // Knot hole.
        {
            const double ky = (rng_.next() * 0.16 + 0.36) * R_;
            const double kx = X(ky / R_);
            fillEllipse(kx + 0.5, ky, 1.7, 2.6, [&](double, double) { return bark_.dark; });
            canvas_.set(ArtMath::truncate(kx), ArtMath::truncate(ky), 0x3A2412);
            canvas_.set(ArtMath::truncate(kx) + 1, ArtMath::truncate(ky) + 1, 0x3A2412);
        }

        // Ivy.
        for (int y = 2; y <= H_ - 5; ++y) {
            const double a = y / 4.5 + phase_;
            if (std::cos(a) <= -0.2)
                continue;
            const double t = static_cast<double>(y) / R_;
            const int x = ArtMath::roundHalfAway(X(t) + std::sin(a) * W(t) * 0.45);
            canvas_.set(x, y, y % 2 == 1 ? leafMid_ : 0x4FA03A);
            if (y % 5 == 0)
                canvas_.set(std::sin(a) > 0 ? x + 1 : x - 1, y, leafLight_);
        }

        // Branches, in order.
        bool swung = false;
        for (const TreeBranch& b : branches) {
            const double t = b.y / R_;
            const double bx = X(t) + W(t) * b.dir * 0.3;
            const int n = ArtMath::truncate(b.len);
            const double base = b.prop ? 2.2 : 1;
            const double f = b.prop ? 0.4 : 1;
            double ey = b.y;
            for (int m = 0; m <= n; ++m) {
                const double s = n > 0 ? static_cast<double>(m) / n : 0;
                const int thick = std::max(ArtMath::roundHalfAway((1 - s) * 4.6 + base), 1);
                const int px = ArtMath::roundHalfAway(bx + s * b.dir * b.len);
                const double top = b.y + (0.35 * s + 0.65 * s * s) * b.rise * f;
                if (m == n)
                    ey = top;
                const int py = ArtMath::roundHalfAway(top);
                const int y0 = py - thick / 2;
                const std::uint32_t c = m % 6 == 2 ? bark_.dark : m % 9 == 4 ? bark_.light : bark_.mid;
                canvas_.vspan(px, y0, y0 + thick - 1, c);
                if (thick >= 3)
                    canvas_.set(px, y0, bark_.dark);
                if (m % 3 != 2 && s < 0.85)
                    canvas_.set(px, y0 + thick, m % 5 == 0 ? 0x8BD66A : 0x5E9E46);
            }
            const double mx = bx + 0.5 * b.dir * b.len;
            const double ex = bx + b.dir * b.len;
            if (b.prop) {
                leafCluster(mx, b.y - 4, rng_.next() + 4);
                continue;
            }
            const double dir = b.dir;
            canvas_.line(mx, b.y + 0.28 * b.rise, mx + 6 * dir, b.y + 0.28 * b.rise + 8, bark_.mid, 1);
            const double tx = bx + 0.72 * dir * b.len;
            const double ty = b.y + 0.55 * b.rise;
            canvas_.line(tx, ty, tx + 4 * dir, ty - 6, bark_.dark, 1);
            leafCluster(mx + 6 * dir, b.y + 0.28 * b.rise + 9.5, rng_.next() * 1.5 + 5);
            leafCluster(bx + 0.8 * dir * b.len, ey - 1, rng_.next() * 1.5 + 5.5);
            leafCluster(ex + 2 * dir, ey + 2.5, rng_.next() * 2.5 + 7);
            if (rng_.next() < 0.7)
                hangingVine(ex + 4 * dir, ey - 2, ArtMath::truncate(rng_.next() * 10 + 8));
            if (rng_.next() < 0.5)
                hangingVine(tx + 4 * dir, ty - 7, ArtMath::truncate(rng_.next() * 5 + 5));
            if (!swung && dir > 0 && b.len > 24 && b.y > 34) {
                swung = true;
                const int sx = ArtMath::roundHalfAway(bx + 0.62 * dir * b.len);
                const int sy = ArtMath::roundHalfAway(b.y + 0.4 * b.rise);
                canvas_.vspan(sx - 2, sy - 13, sy - 1, 0xC9A66B);
                canvas_.vspan(sx + 2, sy - 13, sy - 1, 0xC9A66B);
                canvas_.hspan(sx - 3, sx + 3, sy - 14, bark_.light);
                canvas_.hspan(sx - 3, sx + 3, sy - 15, bark_.dark);
            }
        }

        // Nest on the first low branch.
        for (const TreeBranch& b : branches) {
            if (b.prop || b.y >= 0.7 * R_)
                continue;
            const double t = b.y / R_;
            const double nx = X(t) + b.dir * (0.5 * W(t) + 3);
            const double ny = b.y + 2.5;
            fillEllipse(nx, ny, 2.6, 1.3, [](double u, double v) {
                return (v < -0.45 || 0.5 * u - 0.85 * v > 0.62) ? 0x6B4428u : 0xA9743Fu;
            });
            canvas_.set(ArtMath::roundHalfAway(nx), ArtMath::roundHalfAway(ny) + 1, 0xF4EFE6);
            canvas_.set(ArtMath::roundHalfAway(nx) + 1, ArtMath::roundHalfAway(ny) + 1, 0xDCE6F2);
            break;
        }

        // Grass tufts and a mushroom at the foot.
        const auto grass = [](double u, double v) { return 0.8 * v - 0.6 * u > 0.45 ? 0x8BD66Au : 0x5E9E46u; };
        fillEllipse(X0 - 8, 1.6, 3.6, 1.5, grass, 0, 4);
        fillEllipse(X0 + 8, 1.2, 3, 1.3, grass, 0, 3);
        const int mx = ArtMath::truncate(X0) + 11;
        canvas_.vspan(mx, 0, 1, 0xEBDDC3);
        fillEllipse(X0 + 11.5, 2.6, 1.9, 1.1,
                    [](double u, double v) { return 0.8 * v - 0.6 * u > 0.45 ? 0xE06060u : 0xC23B3Bu; }, 0, 4);
        canvas_.set(mx, 3, 0xFFF4E8);

        canvas_.outline(0.62);
        if (mirror) {
            auto cells = canvas_.px();
            const int w = canvas_.w();
            for (int row = 0; row < canvas_.h(); ++row)
                std::reverse(cells.begin() + row * w, cells.begin() + (row + 1) * w);
        }
        return canvas_.image();
    }

private:
    double X(double t) const { return 50 + t * lean_ + std::sin(4.2 * t + phase_) * sway_ * (t + 0.25); }
    static double W(double t) { return 12 - 7 * t; }

    template <class Colour>
    void fillEllipse(double cx, double cy, double rx, double ry, Colour colour, int rowMin = -1000000,
                     int rowMax = 1000000)
    {
        const int y0 = std::max(ArtMath::truncate(cy - ry - 1), rowMin);
        const int y1 = std::min(ArtMath::truncate(cy + ry + 1), rowMax);
        for (int y = y0; y <= y1; ++y)
            for (int x = ArtMath::truncate(cx - rx - 1); x <= ArtMath::truncate(cx + rx + 1); ++x) {
                const double u = (x + 0.5 - cx) / rx;
                const double v = (y + 0.5 - cy) / ry;
                if (u * u + v * v <= 1)
                    canvas_.set(x, y, colour(u, v));
            }
    }

    void leafShaded(double cx, double cy, double rx, double ry)
    {
        fillEllipse(cx, cy, rx, ry, [this](double u, double v) {
            if (v < -0.45 || 0.5 * u - 0.85 * v > 0.62)
                return leafDark_;
            if (-0.6 * u + 0.8 * v > 0.45)
                return leafLight_;
            return leafMid_;
        });
    }

    void leafCluster(double cx, double cy, double r)
    {
        cx = std::max(cx, r + 2);
        cx = std::min(cx, 132 - r - 2);
        if (bare_) {
            if (rng_.next() < 0.3)
                fillEllipse(cx, cy, 2.5, 1.6,
                            [](double u, double v) { return -0.6 * u + 0.8 * v > 0.45 ? 0xE8F4FFu : 0xB8B6AEu; });
            return;
        }
        leafShaded(cx, cy, r, 0.64 * r);
        leafShaded(cx - 0.55 * r, cy + 0.3 * r, 0.62 * r, 0.45 * r);
        leafShaded(cx + 0.5 * r, cy - 0.22 * r, 0.58 * r, 0.42 * r);
        leafShaded(cx + 0.1 * r, cy + 0.5 * r, 0.5 * r, 0.36 * r);
        if (spring_ || (v_ == 4 && !autumn_))
            for (int i = 0; i < 4; ++i) {
                const int x = ArtMath::truncate(cx + rng_.next() * 2 * r - r);
                const int y = ArtMath::truncate(cy + rng_.next() * 6 - 2);
                canvas_.set(x, y, 0xFFB6D9);
            }
        if (evergreen_ && winterMonth_)
            for (int i = 0; i < 3; ++i)
                canvas_.set(ArtMath::truncate(cx + rng_.next() * 2 * r - r), ArtMath::truncate(cy + 0.5 * r), 0xFFFFFF);
        if (autumn_ && rng_.next() < 0.6)
            canvas_.set(ArtMath::truncate(cx + rng_.next() * 2 * r - r), ArtMath::truncate(cy - 0.5 * r), 0xC2562C);
    }

    void hangingVine(double x, double y, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (i % 3 == 2)
                x += rng_.next() < 0.5 ? -1 : 1;
            const int px = ArtMath::roundHalfAway(x);
            const int py = ArtMath::roundHalfAway(y - i);
            canvas_.set(px, py, i % 2 == 1 ? leafMid_ : 0x4FA03A);
            if (i % 4 == 1)
                canvas_.set(i % 8 == 1 ? px + 1 : px - 1, py, leafLight_);
        }
    }

    int R_;
    int H_;
    int shelfPx_;
    PixelCanvas canvas_;
    ArtRNG rng_;
    bool spring_ = false, autumn_ = false, winter_ = false, evergreen_ = false, bare_ = false, winterMonth_ = false;
    int v_ = 0;
    TreeColours bark_{};
    std::uint32_t leafMid_ = 0, leafLight_ = 0, leafDark_ = 0;
    double lean_ = 0, sway_ = 0, phase_ = 0;
};

}  // namespace

std::shared_ptr<const Image> tree(int heightPx, int shelfPx, std::uint64_t seed, int month, bool mirror)
{
    return TreePainter(heightPx, shelfPx, seed, month).paint(mirror);
}

}  // namespace PropArt
