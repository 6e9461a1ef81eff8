#include "Keepsakes/Snapshot.h"

#include "Keepsakes/PosterCanvas.h"

#include "AdventureArt.h"
#include "ArtRNG.h"
#include "Biome.h"
#include "BonsaiArt.h"
#include "BuildArt.h"
#include "Engine/World.h"
#include "GroveArt.h"
#include "IslandArt.h"
#include "NotchArt.h"
#include "OwnerArt.h"
#include "QtImage.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "Renderers/Spectacle/GrovePicture.h"
#include "VillageArt.h"
#include "WeatherArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <set>

namespace VillageSnapshot {
namespace {

using PosterCanvas::Canvas;

QFont font(const char* family, int pixels, QFont::Weight weight) { return PosterCanvas::font(pixels, weight, family); }

std::optional<VillageArt::Item> amenity(std::string_view kind)
{
    constexpr std::string_view prefix = "item:";
    if (kind.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view name = kind.substr(prefix.size());
    if (name == "lamps") return VillageArt::Item::lamps;
    if (name == "well") return VillageArt::Item::well;
    if (name == "spring") return VillageArt::Item::spring;
    if (name == "windmill") return VillageArt::Item::windmill;
    if (name == "arch") return VillageArt::Item::arch;
    return std::nullopt;
}

std::string counted(std::int64_t count, const std::string& word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

void paintSky(Canvas& c, const World& world, ArtRNG& rng)
{
    QLinearGradient sky(0, 0, 0, height);  // top edge to bottom edge
    sky.setColorAt(0, world.isNight ? QColor(0x12, 0x17, 0x38) : QColor(0x8C, 0xC7, 0xFA));
    sky.setColorAt(1, world.isNight ? QColor(0x40, 0x2E, 0x61) : QColor(0xF5, 0xEB, 0xD1));
    c.p.fillRect(QRectF(0, 0, width, height), sky);
    if (world.isNight) {
        const QColor star(0xFF, 0xFF, 0xE6, static_cast<int>(0.9 * 255 + 0.5));
        for (int i = 0; i < 90; ++i) {
            const double x = rng.next() * width;
            const double y = rng.next() * 400 + 260;
            c.p.fillRect(QRectF(x, c.flip(y) - 3, 3, 3), star);
        }
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const double x = rng.next() * 1400;
        const double y = rng.next() * 200 + 380;
        c.p.setOpacity(0.8);
        c.draw(*WeatherArt::cloud(false), 6, x, y);
        c.p.setOpacity(1);
    }
}

void paintHangingHome(Canvas& c, const World& world)
{
    const auto house = NotchArt::house(world.isNight, 6, false, 0, 3);
    const auto hammock = NotchArt::hammock(20, false);
    const double top = 620 - house->height() * 3.0;
    QPainterPath ropes;
    const auto rope = [&](double x0, double y0, double x1, double y1) {
        ropes.moveTo(x0, c.flip(y0));
        ropes.lineTo(x1, c.flip(y1));
    };
    rope(998, top + 48, 998, 660);
    rope(1032, top + 48, 1032, 660);
    rope(1078, top + 14, 1072, 660);
    rope(1138, top + 14, 1144, 660);
    c.p.strokePath(ropes, QPen(QColor(0x8A, 0x6B, 0x4A), 2));
    c.draw(*house, 3, 992, top);
    c.draw(*hammock, 3, 1078, top + 6);
}

void paintVillage(Canvas& c, const World& world, double floorWidth, double k)
{
    const double now = world.groveNow();
    for (std::size_t i = 0; i < world.grove->village.size(); ++i) {
        const House& house = world.grove->village[i];
        const double centre = 40 + house.x * floorWidth * k;
        std::shared_ptr<const Image> picture;
        if (house.biome == "mine") {
            picture = AdventureArt::mine(world.isNight);
        } else if (const auto item = amenity(house.biome)) {
            picture = VillageArt::item(*item, world.isNight, 0);
        } else if (const auto biome = Biome::fromRawValue(house.biome)) {
            picture = BuildArt::image(*biome, static_cast<int>(house.blocks), world.isNight,
                                      overgrowth(house.builtAt, now), i * 31 + 7, static_cast<int>(world.month));
        }
        if (!picture)
            continue;
        const double scale = 3 * k;
        const QSizeF drawn = c.draw(*picture, scale, centre - picture->width() * scale / 2, 110);
        if (house.owner && Biome::fromRawValue(house.biome)) {
            const auto pennant = OwnerArt::pennant(OwnerArt::color(*house.owner));
            const double side = 15 * k;
            c.p.drawImage(QRectF(centre - drawn.width() / 4, c.flip(110 + drawn.height() - 3) - side, side, side),
                          toQImage(*pennant));
        }
    }
}

void paintTrees(Canvas& c, const World& world)
{
    const double now = world.groveNow();
    const std::vector<const Bonsai*> trees = restingTrees(world.bonsaiBook);
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const Bonsai& tree = *trees[i];
        const double y = 170 + 110.0 * static_cast<double>(i);
        c.draw(*BonsaiArt::bracket(46, i % 2 == 1), 3, 1381, y - 36);
        const BonsaiLayout layout = BonsaiGeometry::layout(tree);
        const double scale = layout.bounds.h < 1 ? 0.55 : std::min(0.55, 100 / layout.bounds.h);
        const double planted = std::min(tree.firstSeen, tree.repoSince.value_or(tree.firstSeen));
        const double ageDays = std::max(0.0, now - planted) / 86400;
        const BonsaiArt::Painted painted =
            BonsaiArt::image(BonsaiFX::artTree(tree), BonsaiFX::artLayout(layout), scale,
                             static_cast<int>(world.month), world.isNight, ageDays);
        if (!painted.image)
            continue;
        const double w = painted.image->width() * 3.0;
        const double h = painted.image->height() * 3.0;
        c.draw(*painted.image, 3, 1450 - painted.anchor.x * w, y - painted.anchor.y * h);
    }
}

void paintCreatures(Canvas& c, const World& world, const SpriteLibrary::SpeciesByID& species, double k, ArtRNG& rng)
{
    std::set<std::string> ids;
    for (const auto& creature : world.creatures)
        ids.insert(creature->species.id);
    const std::vector<double> xs = creatureXs(ids.size());
    auto id = ids.begin();
    for (std::size_t j = 0; j < xs.size(); ++j, ++id) {
        const auto found = species.find(*id);
        if (found == species.end() || found->second.frames.empty() || !found->second.frames.front())
            continue;
        const Image& frame = *found->second.frames.front();
        const double scale = found->second.info.scale * k;
        const double centre = xs[j] + (rng.next() * 40 - 20);
        c.draw(frame, scale, centre - frame.width() * scale / 2, 96);
    }
}

}  // namespace

int overgrowth(std::optional<double> builtAt, double now)
{
    if (!builtAt)
        return 0;
    const double hours = (now - *builtAt) / 3600;
    if (hours < 6) return 0;
    if (hours < 24) return 1;
    if (hours < 72) return 2;
    if (hours < 168) return 3;
    return 4;
}

std::vector<double> creatureXs(std::size_t count)
{
    const std::size_t n = std::min<std::size_t>(10, count);
    const double gaps = static_cast<double>(std::max<std::size_t>(2, n) - 1);
    std::vector<double> xs;
    for (std::size_t j = 0; j < n; ++j)
        xs.push_back(60 + static_cast<double>(j) * 1440 / gaps);
    return xs;
}

std::vector<const Bonsai*> restingTrees(const BonsaiBook& book)
{
    std::vector<const Bonsai*> trees;
    for (const Bonsai& tree : book.trees)
        trees.push_back(&tree);
    std::stable_sort(trees.begin(), trees.end(),
                     [](const Bonsai* a, const Bonsai* b) { return a->lastSeen > b->lastSeen; });
    if (trees.size() > 4)
        trees.resize(4);
    return trees;
}

std::string totalsLine(const World& world)
{
    const Grove& grove = *world.grove;
    std::int64_t buildings = 0;
    std::int64_t edits = 0;
    for (const House& house : grove.village)
        if (Biome::fromRawValue(house.biome)) {
            ++buildings;
            edits += house.blocks;
        }
    for (const Bonsai& tree : world.bonsaiBook.trees)
        edits += tree.edits();
    std::int64_t gems = 0;
    for (const auto& [kind, count] : grove.gems)
        gems += count;

    std::vector<std::string> totals;
    const auto add = [&totals](std::int64_t count, const std::string& word) {
        if (count >= 1)
            totals.push_back(counted(count, word));
    };
    add(grove.tasks, "Claude task");
    add(static_cast<std::int64_t>(world.bonsaiBook.trees.size()), "project tree");
    if (world.villageOn)
        add(buildings, "building");
    add(edits, "file edit");
    add(gems, "gem");
    std::string line;
    for (const std::string& total : totals)
        line += (line.empty() ? "" : "  \u00B7  ") + total;
    return line;
}

std::pair<std::string, std::string> titles(const World& world)
{
    if (world.villageOn)
        return {"My Tuftkins village", "Built one block at a time by my Claude Code sessions"};
    return {"My Tuftkins", "Grown with my Claude Code sessions"};
}

std::optional<QImage> render(const World& world, const SpriteLibrary::SpeciesByID& species)
{
    const std::optional<Rect> floor = world.groveFloor();
    if (!floor || floor->w <= 0)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    const double k = 1520 / floor->w;
    ArtRNG rng(5);
    QPainter painter(&image);
    // Pixel art stays crisp when scaled up.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Canvas c{painter, height};

    paintSky(c, world, rng);

    const auto island = IslandArt::body(Biome::meadow, 535, 9);
    painter.save();
    painter.setClipRect(QRectF(0, c.flip(110), width, 110));
    c.draw(*island, 3, 0, 110 - island->height() * 3.0);
    painter.restore();

    painter.fillRect(QRectF(0, c.flip(50), width, 50), QColor(0x6B, 0x45, 0x29));

    const Grove& grove = *world.grove;
    for (std::size_t i = 0; i < grove.plants.size(); ++i) {
        if (grove.featured && *grove.featured != static_cast<std::int64_t>(i))
            continue;
        const GrovePlant& plant = grove.plants[i];
        const Vec2 size = grove.size(static_cast<std::int64_t>(i));
        const auto picture = GroveArt::image(grovePicture(plant), size.x, size.y, 0, world.isNight);
        if (!picture)
            continue;
        const double w = size.x * k;
        const double h = size.y * k;
        painter.drawImage(QRectF(40 + plant.x * floor->w * k - w / 2, c.flip(110) - h, w, h), toQImage(*picture));
    }

    if (world.villageOn)
        paintVillage(c, world, floor->w, k);
    else
        paintHangingHome(c, world);
    paintTrees(c, world);
    paintCreatures(c, world, species, k, rng);

    const QColor ink = world.isNight ? QColor(Qt::white) : QColor(0x1F, 0x24, 0x38);
    const auto faded = [](QColor colour, double alpha) {
        colour.setAlphaF(static_cast<float>(alpha));
        return colour;
    };
    const auto [title, subtitle] = titles(world);
    c.text(QString::fromStdString(title), font("DejaVu Sans", 44, QFont::Black), ink, 44, 576);
    c.text(QString::fromStdString(subtitle), font("DejaVu Sans", 22, QFont::DemiBold), faded(ink, 0.8), 46, 540);
    c.text(QString::fromStdString(totalsLine(world)), font("DejaVu Sans Mono", 20, QFont::Medium), faded(ink, 0.85),
           46, 504);
    c.text(QStringLiteral("Tuftkins"), font("DejaVu Sans", 18, QFont::Bold), faded(Qt::white, 0.85), 1480, 18);
    painter.end();
    return image;
}

std::optional<std::filesystem::path> make(const World& world, const SpriteLibrary::SpeciesByID& species,
                                          const KeepsakeFiles::Shelf& shelf)
{
    return KeepsakeFiles::save(render(world, species), shelf,
                               "Village " + KeepsakeFiles::minuteStamp(shelf.now()) + ".png");
}

}  // namespace VillageSnapshot
