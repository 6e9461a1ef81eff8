#include "Keepsakes/ForestPoster.h"

#include "ArtRNG.h"
#include "BonsaiArt.h"
#include "Engine/World.h"
#include "Keepsakes/PageText.h"
#include "Keepsakes/PosterCanvas.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "WeatherArt.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <set>

namespace ForestPoster {
namespace {

using PosterCanvas::Align;
using PosterCanvas::Canvas;
using PosterCanvas::faded;
using PosterCanvas::font;

constexpr double gap = 70;

// A colour of 0-255 components darkened by the ground factor.
QColor shaded(int r, int g, int b, double factor)
{
    return QColor(static_cast<int>(std::lround(r * factor)), static_cast<int>(std::lround(g * factor)),
                  static_cast<int>(std::lround(b * factor)));
}

// The hill's height at x on a poster `width` wide.
double hill(double x, double width) { return std::sin(x * std::numbers::pi / width) * 40 + 200; }

void paintGround(Canvas& c, int width, bool night, double g, ArtRNG& rng)
{
    static const QColor flowers[] = {QColor(0xFF, 0x6B, 0x6B), QColor(0xFF, 0xD4, 0x5E), QColor(0xFF, 0xFF, 0xFF),
                                     QColor(0xB9, 0x8C, 0xFF)};
    for (int x = 0; x < width; x += 3) {
        const double top = std::floor(hill(x + 1.5, width) / 3) * 3;
        c.fill(x, 0, 3, top - 12, shaded(138, 90, 53, g));
        c.fill(x, top - 12, 3, 12, shaded(93, 187, 70, g));
        if (rng.next() < 0.35)
            c.fill(x, top - 3, 3, 3, shaded(155, 227, 106, g));
        if (rng.next() < 0.14)
            c.fill(x, std::round(rng.next() * (top - 36) / 3) * 3, 3, 3, shaded(107, 68, 40, g));
        if (rng.next() < 0.09)
            c.fill(x, top, 3, rng.next() < 0.5 ? 3 : 6, shaded(93, 187, 70, g));
        if (rng.next() < 0.03) {
            c.fill(x, top, 3, 3, shaded(62, 142, 58, g));
            const QColor flower = flowers[static_cast<int>(std::floor(rng.next() * 3.99))];
            c.fill(x, top + 3, 3, 3,
                   night ? shaded(flower.red(), flower.green(), flower.blue(), 0.8) : flower);
        }
    }
}

struct Entry {
    const Bonsai* tree;
    BonsaiArt::Painted painted;
};

}  // namespace

std::vector<std::size_t> arrangement(const std::vector<Bonsai>& trees)
{
    std::vector<std::size_t> sorted(trees.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&trees](std::size_t a, std::size_t b) { return trees[a].edits() > trees[b].edits(); });
    std::deque<std::size_t> placed;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i % 2 == 1)
            placed.push_front(sorted[i]);
        else
            placed.push_back(sorted[i]);
    }
    return {placed.begin(), placed.end()};
}

namespace {
double spread(const std::vector<QSize>& pictures, int s)
{
    double sum = 0;
    for (const QSize& size : pictures)
        sum += size.width() * static_cast<double>(s);
    return sum;
}
}  // namespace

int scale(const std::vector<QSize>& pictures)
{
    int tallest = 1;
    for (const QSize& size : pictures)
        tallest = std::max(tallest, size.height());
    int s = std::clamp(400 / tallest, 3, 6);
    const double n = static_cast<double>(pictures.size());
    while (s > 3 && spread(pictures, s) + (n + 1) * gap + 80 > 2400)
        --s;
    return s;
}

int posterWidth(const std::vector<QSize>& pictures, int s)
{
    const double n = static_cast<double>(pictures.size());
    return std::max(1200, static_cast<int>((n + 1) * gap + spread(pictures, s) + 80));
}

std::string countsLine(const Bonsai& tree)
{
    std::string line = std::string(name(tree.species));
    line += " \u00B7 " + PageText::counted(tree.sessions, "session");
    line += " \u00B7 " + PageText::counted(tree.edits(), "edit");
    line += " \u00B7 " + PageText::counted(tree.blooms(), "task");
    if (tree.fruit() >= 1)
        line += " \u00B7 " + PageText::counted(tree.fruit(), "green test run");
    return line;
}

QImage scenery(int width, bool night)
{
    QImage image = PosterCanvas::blank(width, height);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Canvas c{painter, height};
    ArtRNG rng(11);

    QLinearGradient sky(0, 0, 0, height);  // top edge to bottom edge
    sky.setColorAt(0, night ? QColor(0x12, 0x17, 0x38) : QColor(0x9E, 0xD1, 0xFA));
    sky.setColorAt(1, night ? QColor(0x3D, 0x2B, 0x61) : QColor(0xFA, 0xF2, 0xDB));
    painter.fillRect(QRectF(0, 0, width, height), sky);
    if (night) {
        const QColor star(0xFF, 0xFF, 0xE6, static_cast<int>(0.9 * 255 + 0.5));
        for (int i = 0; i < width / 10; ++i) {
            const double x = rng.next() * width;
            c.fill(x, rng.next() * 300 + 460, 3, 3, star);
        }
    } else {
        const auto cloud = WeatherArt::cloud(false);
        for (int i = 0; i < std::max(3, width / 400); ++i) {
            const double x = rng.next() * (width - 200);
            const double y = rng.next() * 190 + 420;
            painter.setOpacity(0.8);
            if (cloud)
                c.draw(*cloud, 6, x, y);
            painter.setOpacity(1);
        }
    }
    const double g = night ? 0.55 : 1;
    paintGround(c, width, night, g, rng);
    c.fill(0, 0, width, 45, shaded(107, 68, 40, g));
    for (int i = 0; i < width / 90; ++i) {
        const double x = std::round(rng.next() * width / 3) * 3;
        const double y = std::round((rng.next() * 88 + 12) / 3) * 3;
        c.fill(x, y, 9, 6, shaded(125, 122, 116, g));
        c.fill(x, y, 9, 3, shaded(90, 87, 82, g));
    }
    painter.end();
    return image;
}

std::optional<QImage> render(const World& world, const SpriteLibrary::SpeciesByID& species, double now)
{
    const std::vector<Bonsai>& trees = world.bonsaiBook.trees;
    if (trees.empty())
        return std::nullopt;
    std::vector<Entry> entries;
    std::vector<QSize> sizes;
    for (const std::size_t index : arrangement(trees)) {
        const Bonsai& tree = trees[index];
        const BonsaiLayout layout = BonsaiGeometry::layout(tree);
        Entry entry{&tree, BonsaiArt::image(BonsaiFX::artTree(tree), BonsaiFX::artLayout(layout), 1,
                                            static_cast<int>(world.month), world.isNight, tree.ageDays(now))};
        sizes.push_back(entry.painted.image ? QSize(entry.painted.image->width(), entry.painted.image->height())
                                            : QSize(0, 0));
        entries.push_back(std::move(entry));
    }
    const int s = scale(sizes);
    const int width = posterWidth(sizes, s);
    QImage image = scenery(width, world.isNight);
    if (image.isNull())
        return std::nullopt;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Canvas c{painter, height};
    const QColor ink = PosterCanvas::ink(world.isNight);
    const double W = width;
    const double n = static_cast<double>(entries.size());

    const double drawnWidth = spread(sizes, s);
    const double x0 = (W - (drawnWidth + (n - 1) * gap)) / 2;
    std::vector<double> spots{x0 / 2};
    double x = x0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double w = sizes[i].width() * static_cast<double>(s);
        const double h = sizes[i].height() * static_cast<double>(s);
        const double centre = x + w / 2;
        const double base = hill(centre, W) - 4;
        if (const auto& picture = entries[i].painted.image)
            c.draw(*picture, s, centre - entries[i].painted.anchor.x * w, base - entries[i].painted.anchor.y * h);
        c.text(entries[i].tree->project, font(17, QFont::Black), Qt::white, centre, base - 52, Align::centre);
        c.text(countsLine(*entries[i].tree), font(12, QFont::DemiBold), faded(Qt::white, 0.78), centre, base - 72,
               Align::centre);
        spots.push_back(x + w + gap / 2);
        x += w + gap;
    }
    // The entry after the last tree stands in the right margin instead.
    spots.back() = (x - gap + W) / 2;
    std::erase_if(spots, [W](double spot) { return !(spot > 30 && spot < W - 30); });

    std::set<std::string> ids;
    for (const auto& creature : world.creatures)
        ids.insert(creature->species.id);
    const std::size_t considered = std::min<std::size_t>(6, spots.size());
    std::size_t j = 0;
    for (auto id = ids.begin(); id != ids.end() && j < considered && !spots.empty(); ++id, ++j) {
        const auto found = species.find(*id);
        if (found == species.end() || found->second.frames.empty() || !found->second.frames.front())
            continue;
        const std::size_t at = (7 * j + 3) % spots.size();
        const double spot = spots[at];
        spots.erase(spots.begin() + static_cast<std::ptrdiff_t>(at));
        const Image& frame = *found->second.frames.front();
        const double size = found->second.info.scale * s / 3;
        c.draw(frame, size, spot - frame.width() * size / 2, hill(spot, W) - 5);
    }

    c.text(QStringLiteral("Everything I've worked on with Claude Code, as trees"), font(34, QFont::Black), ink, 44,
           680);
    c.text(QStringLiteral("A branch per session, a leaf per edit, a flower per finished task, golden fruit when "
                          "tests pass"),
           font(16, QFont::DemiBold), faded(ink, 0.75), 46, 648);
    c.text(QStringLiteral("Tuftkins"), font(15, QFont::Bold), faded(Qt::white, 0.8), W - 96, 14);
    painter.end();
    return image;
}

std::optional<std::filesystem::path> make(const World& world, const SpriteLibrary::SpeciesByID& species,
                                          const KeepsakeFiles::Shelf& shelf)
{
    const double now = shelf.now();
    return KeepsakeFiles::save(render(world, species, now), shelf,
                               "Forest " + KeepsakeFiles::minuteStamp(now) + ".png");
}

}  // namespace ForestPoster
