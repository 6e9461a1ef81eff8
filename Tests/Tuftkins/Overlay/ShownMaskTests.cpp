#include "Overlay/ShownMask.h"

#include "GroveArt.h"
#include "QtCompositor.h"
#include "Stage.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The pixels the rectangles cover, as a set of points, so two lists of
// rectangles compare by what they cover whatever their cut.
std::set<std::pair<int, int>> coveredBy(const std::vector<QRect>& rects)
{
    std::set<std::pair<int, int>> out;
    for (const QRect& r : rects)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                EXPECT_TRUE(out.emplace(x, y).second) << "rectangles overlap at " << x << "," << y;
    return out;
}

std::set<std::pair<int, int>> pixelsOf(const QRect& r) { return coveredBy({r}); }

std::string listed(const std::vector<QRect>& rects)
{
    std::string out;
    for (const QRect& r : rects)
        out += " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    return out;
}

// Whether rectangles come in bands from the top down, as an X server takes
// an outline unsorted: a band's rectangles share top and height and run left
// to right without touching, and each band starts below the last one's end.
bool inBands(const std::vector<QRect>& rects)
{
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const QRect& a = rects[i - 1];
        const QRect& b = rects[i];
        const bool sameBand = a.top() == b.top() && a.height() == b.height() && a.right() + 1 < b.left();
        if (!sameBand && b.top() <= a.bottom())
            return false;
    }
    return true;
}

QImage blankCanvas() {
    QImage canvas(200, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

void paint(QImage& canvas, const QRect& r, QColor colour)
{
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, colour);
}

}  // namespace

TEST(ShownMask, ReportsWhatAFrameGainedAndLostInsideTheDamageOnly)
{
    QImage canvas = blankCanvas();
    ShownMask mask(canvas.size());
    paint(canvas, QRect(10, 5, 20, 10), Qt::red);
    ShownMask::Change first;
    mask.update(canvas, QRect(0, 0, 200, 40), first);
    EXPECT_EQ(coveredBy(first.grown), pixelsOf(QRect(10, 5, 20, 10)));
    EXPECT_TRUE(first.gone.empty());
    // The same rows repeat: one rectangle, not a row each.
    EXPECT_EQ(first.grown.size(), 1u);

    // The sprite steps 4 pixels right; a half-transparent pixel does not show.
    paint(canvas, QRect(10, 5, 24, 10), Qt::transparent);
    paint(canvas, QRect(14, 5, 20, 10), Qt::red);
    paint(canvas, QRect(150, 0, 5, 5), QColor(0, 0, 0, 100));
    ShownMask::Change step;
    mask.update(canvas, QRect(0, 0, 100, 40), step);
    EXPECT_EQ(coveredBy(step.grown), pixelsOf(QRect(30, 5, 4, 10)));
    EXPECT_EQ(coveredBy(step.gone), pixelsOf(QRect(10, 5, 4, 10)));
    EXPECT_TRUE(mask.shows(33, 14));
    EXPECT_FALSE(mask.shows(10, 5));
    EXPECT_FALSE(mask.shows(150, 0));

    // Nothing new: no change, however often it is read.
    ShownMask::Change none;
    mask.update(canvas, QRect(0, 0, 200, 40), none);
    EXPECT_TRUE(none.empty());
}

// Sprites of every size stepping about in damaged rectangles of any width
// and place: the mask and its changes follow the canvas pixel for pixel,
// across the stretches a row is compared in and the runs that cross them.
TEST(ShownMask, FollowsTheCanvasPixelForPixelWhateverTheDamagesPlaceAndWidth)
{
    QImage canvas = blankCanvas();
    ShownMask mask(canvas.size());
    // A second mask fed the same frames has its outline read after each:
    // only the bands a frame's rows fall in are made again, and the outline
    // must be the very one a mask that reads all of it at once makes.
    ShownMask everyFrame(canvas.size());
    std::vector<std::uint8_t> known(static_cast<std::size_t>(canvas.width() * canvas.height()), 0);
    std::mt19937 random(7);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int frame = 0; frame < 300; ++frame) {
        const QRect area(between(0, 199), between(0, 39), between(1, 120), between(1, 20));
        for (int n = between(1, 4); n > 0; --n) {
            const QRect sprite(between(area.left() - 5, area.right()), between(area.top() - 5, area.bottom()),
                               between(1, 40), between(1, 12));
            paint(canvas, sprite, QColor(200, 10, 10, between(0, 3) * 85));
        }
        ShownMask::Change change;
        mask.update(canvas, area, change);

        std::set<std::pair<int, int>> grown, gone;
        const QRect inside = area.intersected(canvas.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                auto& was = known[static_cast<std::size_t>(y * canvas.width() + x)];
                const bool now = qAlpha(canvas.pixel(x, y)) >= 128;
                if (now != static_cast<bool>(was))
                    (now ? grown : gone).emplace(x, y);
                was = now;
            }
        ASSERT_EQ(coveredBy(change.grown), grown) << "frame " << frame;
        ASSERT_EQ(coveredBy(change.gone), gone) << "frame " << frame;
        {
            // What the masks have read so far, read whole by a new one.
            QImage read = blankCanvas();
            for (int y = 0; y < read.height(); ++y)
                for (int x = 0; x < read.width(); ++x)
                    if (known[static_cast<std::size_t>(y * read.width() + x)])
                        read.setPixel(x, y, 0xff000000u);
            ShownMask::Change ignored;
            everyFrame.update(canvas, area, ignored);
            ShownMask whole(canvas.size());
            whole.update(read, read.rect(), ignored);
            ASSERT_EQ(everyFrame.outline(), whole.outline())
                << "frame " << frame << ":" << listed(everyFrame.outline()) << " against" << listed(whole.outline());
        }
        // The whole outline, read now and then: only changed rows are read
        // again, and it still covers every showing pixel, in bands.
        if (frame % 30 == 29) {
            const std::vector<QRect>& outline = mask.outline();
            std::set<std::pair<int, int>> shown;
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x)
                    if (known[static_cast<std::size_t>(y * canvas.width() + x)])
                        shown.emplace(x, y);
            ASSERT_EQ(coveredBy(outline), shown) << "frame " << frame;
            ASSERT_TRUE(inBands(outline)) << "frame " << frame << ":" << listed(outline);
        }
    }
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            ASSERT_EQ(mask.shows(x, y), static_cast<bool>(known[static_cast<std::size_t>(y * canvas.width() + x)]))
                << x << "," << y;
    EXPECT_EQ(coveredBy(mask.shownIn(canvas.rect())).size(),
              static_cast<std::size_t>(std::count(known.begin(), known.end(), 1)));
}

TEST(ShownMask, ShownInFindsPixelsAcrossEmptyStretchesAndClipsToTheArea)
{
    QImage canvas = blankCanvas();
    ShownMask mask(canvas.size());
    // Runs on both sides of the 64-pixel blocks a search skips, and one
    // block whose only pixel is at its very end.
    const std::vector<QRect> drawn{QRect(2, 1, 3, 2), QRect(63, 4, 2, 1), QRect(127, 6, 1, 1), QRect(190, 30, 10, 10)};
    for (const QRect& r : drawn)
        paint(canvas, r, Qt::blue);
    ShownMask::Change change;
    mask.update(canvas, canvas.rect(), change);

    std::set<std::pair<int, int>> all;
    for (const QRect& r : drawn)
        all.merge(pixelsOf(r));
    EXPECT_EQ(coveredBy(mask.shownIn(canvas.rect())), all);
    auto middle = pixelsOf(QRect(64, 4, 1, 1));
    middle.merge(pixelsOf(QRect(127, 6, 1, 1)));
    EXPECT_EQ(coveredBy(mask.shownIn(QRect(64, 0, 100, 10))), middle);
    // Beyond the mask's edges: clipped, no crash.
    EXPECT_EQ(coveredBy(mask.shownIn(QRect(180, 35, 100, 100))), pixelsOf(QRect(190, 35, 10, 5)));
    EXPECT_TRUE(mask.shownIn(QRect(-50, -50, 10, 10)).empty());
    ShownMask::Change outside;
    mask.update(canvas, QRect(500, 500, 10, 10), outside);
    EXPECT_TRUE(outside.empty());
}

// A soft glow (the grove's lantern light: at most 0.55 alpha, here at 0.8
// opacity) lies wholly below the half-opaque line, so the outline of a window
// without a compositor would cut it away; stippled, it shows as dots that
// thin out towards its rim, each dot a pixel the outline keeps. Below full
// opacity it shows whether it asks or not: in rows, as a fading layer does,
// where it does not ask.
TEST(ShownMask, AStippledGlowShowsAsDotsWhereAPlainOneIsCutAway)
{
    struct Shown {
        int count = 0;
        double expected = 0;  // the glow's alpha summed, in pixels
        bool allOpaque = true;
        bool allInside = true;
    };
    auto showGlow = [](bool stippled) {
        stage::Stage stage(0, 1);
        const stage::Layer::Ref root = stage::Layer::make();
        root->setBounds({0, 0, 80, 80});
        root->setAnchorPoint({0, 0});
        const stage::Layer::Ref glow = stage::Layer::make();
        glow->setFrame({10, 10, 60, 60});
        glow->setSmoothScaling(true);
        glow->setContents(GroveArt::glow(1, 0.8, 0.35, 20));
        glow->setOpacity(0.8);
        glow->setStipplesTranslucency(stippled);
        root->addSublayer(glow);

        QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        stage::QtCompositor compositor;
        compositor.setWholePixelsOnly(true);
        {
            QPainter p(&canvas);
            compositor.render(p, stage, root);
        }
        ShownMask mask(canvas.size());
        ShownMask::Change change;
        mask.update(canvas, canvas.rect(), change);

        Shown out;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                // The glow's alpha here, as drawn without stippling.
                const double t = std::hypot(x + 0.5 - 40, y + 0.5 - 40) / 30;
                out.expected += t < 1 ? 0.8 * 0.55 * (1 - t) : 0;
                if (!mask.shows(x, y))
                    continue;
                ++out.count;
                out.allOpaque = out.allOpaque && qAlpha(canvas.pixel(x, y)) == 255;
                out.allInside = out.allInside && t < 1.05;
            }
        return out;
    };

    const Shown dots = showGlow(true);
    EXPECT_NEAR(showGlow(false).count, dots.count, 0.1 * dots.expected);
    EXPECT_TRUE(dots.allOpaque);
    EXPECT_TRUE(dots.allInside);
    EXPECT_NEAR(dots.count, dots.expected, 0.1 * dots.expected);
}
