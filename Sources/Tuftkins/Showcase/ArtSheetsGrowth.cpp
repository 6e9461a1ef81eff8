// The sheets of houses, sprouts, bonsai, builds, weather, trees, story props
// and the grove.

#include "Showcase/ArtSheets.h"
#include "Showcase/SheetCanvas.h"

#include "AdventureArt.h"
#include "Biome.h"
#include "Bonsai/Bonsai.h"
#include "BonsaiArt.h"
#include "BuildArt.h"
#include "ClimateArt.h"
#include "Effects.h"
#include "Grove/Grove.h"
#include "GroveArt.h"
#include "NotchArt.h"
#include "PropArt.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "SproutArt.h"
#include "StoryArt.h"
#include "VillageArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

QColor growthSheetBackground()
{
    return rgb(0.16, 0.18, 0.24);
}

// Hands out `count` growth steps one at a time to the branches in turn.
template <typename Member>
void handOut(Bonsai& tree, std::int64_t count, Member member)
{
    if (tree.branches.empty())
        return;
    for (std::int64_t i = 0; i < count; ++i)
        ++(tree.branches[static_cast<std::size_t>(i % static_cast<std::int64_t>(tree.branches.size()))].*member);
}

constexpr std::array<SproutArt::Kind, 5> sproutKinds{SproutArt::Kind::daisy, SproutArt::Kind::mushroom,
                                                     SproutArt::Kind::berries, SproutArt::Kind::dandelion,
                                                     SproutArt::Kind::friendBloom};
constexpr std::array<BonsaiSpecies, 6> bonsaiSpecies{BonsaiSpecies::pine,     BonsaiSpecies::maple,
                                                     BonsaiSpecies::cherry,   BonsaiSpecies::juniper,
                                                     BonsaiSpecies::wisteria, BonsaiSpecies::olive};
constexpr std::array<BonsaiForm, 4> bonsaiForms{BonsaiForm::upright, BonsaiForm::informal, BonsaiForm::windswept,
                                                BonsaiForm::cascade};

}  // namespace

namespace ArtSheets {

QImage houseZoom()
{
    SheetCanvas canvas(1240, 400);
    canvas.fillAll(rgb(0.85, 0.88, 0.92));
    const std::array<std::pair<bool, int>, 3> looks{{{false, 0}, {true, 0}, {true, 4}}};
    const std::array<double, 3> xs{20, 430, 840};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const auto [lit, stage] = looks[i];
        canvas.draw(NotchArt::house(lit, 6, lit && stage == 0, stage, 4), xs[i], 20, 12);
    }
    return canvas.finish();
}

QImage sprouts()
{
    const int columns = 3 * static_cast<int>(sproutKinds.size());
    SheetCanvas canvas(20 + 54 * columns + 20, 172);
    canvas.fillAll(growthSheetBackground());
    for (std::size_t k = 0; k < sproutKinds.size(); ++k) {
        for (int stage = 0; stage < 3; ++stage) {
            const double x = 20 + 54 * (3 * static_cast<double>(k) + stage);
            canvas.stretch(SproutArt::image(sproutKinds[k], stage, false, std::nullopt), x, 86, 54, 66);
            canvas.stretch(SproutArt::image(sproutKinds[k], stage, true, std::nullopt), x, 20, 54, 66);
        }
    }
    return canvas.finish();
}

QImage bonsai()
{
    struct Stage {
        std::int64_t edits, sessions, blooms, fruit;
    };
    constexpr std::array<Stage, 5> stages{{{0, 1, 0, 0}, {8, 2, 1, 0}, {40, 4, 4, 1}, {150, 7, 9, 3}, {500, 12, 16, 7}}};
    const int rows = static_cast<int>(bonsaiSpecies.size());
    SheetCanvas canvas(2730, 270 * rows);
    canvas.fillAll(growthSheetBackground());
    for (int r = 0; r < rows; ++r) {
        const BonsaiSpecies species = bonsaiSpecies[static_cast<std::size_t>(r)];
        for (int c = 0; c <= 6; ++c) {
            const Stage& stage = stages[static_cast<std::size_t>(std::min(c, 4))];
            // Every tree of a row shares the seed of its project name, so
            // the columns differ only by growth, form, season, night and age.
            Bonsai tree = Bonsai::planted("preview-" + std::string(name(species)), 0);
            tree.species = species;
            tree.form = bonsaiForms[static_cast<std::size_t>((r + c) % 4)];
            for (std::int64_t s = 0; s < stage.sessions; ++s)
                tree.startSession("s" + std::to_string(s), 0);
            handOut(tree, stage.edits, &BonsaiBranch::edits);
            handOut(tree, stage.blooms, &BonsaiBranch::blooms);
            handOut(tree, stage.fruit, &BonsaiBranch::fruit);
            const BonsaiLayout layout = BonsaiGeometry::layout(tree);
            double scale = 1;
            if (layout.bounds.w > 0)
                scale = std::min(scale, 370 / layout.bounds.w);
            if (layout.bounds.h > 0)
                scale = std::min(scale, 230 / layout.bounds.h);
            const int month = c == 5 ? 10 : c == 6 ? 1 : 6;
            const BonsaiArt::Painted painted = BonsaiArt::image(BonsaiFX::artTree(tree), BonsaiFX::artLayout(layout),
                                                                scale, month, c % 2 == 1, 6.0 * c);
            const double base = (rows - 1 - r) * 270 + 30;
            const double centre = 390 * c + 195;
            canvas.fill(390 * c + 20, base - 4, 350, 4, rgb(0.30, 0.32, 0.40));
            if (!painted.image)
                continue;
            canvas.draw(painted.image, centre - painted.anchor.x * 3 * painted.image->width(),
                        base - painted.anchor.y * 3 * painted.image->height(), 3);
        }
    }
    return canvas.finish();
}

QImage terminal()
{
    SheetCanvas canvas(900, 120);
    canvas.fillAll(growthSheetBackground());
    canvas.draw(BonsaiArt::ivy(120, 3), 10, 80, 3);
    canvas.draw(BonsaiArt::ledge(0), 10, 20, 3);
    canvas.draw(BonsaiArt::bracket(46, true), 120, 10, 3);
    return canvas.finish();
}

QImage builds()
{
    const auto& biomes = Biome::allCases();
    const int count = static_cast<int>(biomes.size());
    SheetCanvas canvas(560, 150 * count);
    canvas.fillAll(growthSheetBackground());
    constexpr std::array<std::pair<double, bool>, 4> steps{{{0.25, false}, {0.6, false}, {1.0, false}, {1.0, true}}};
    for (int r = 0; r < count; ++r) {
        const Biome biome = biomes[static_cast<std::size_t>(r)];
        const double y = (count - 1 - r) * 150 + 10;
        const double cells = static_cast<double>(BuildArt::cells(biome).size());
        for (std::size_t j = 0; j < steps.size(); ++j) {
            const auto [fraction, night] = steps[j];
            const int blocks = static_cast<int>(fraction * cells);
            canvas.draw(BuildArt::image(biome, blocks, night, 0, 1, std::nullopt), 10 + 140 * static_cast<double>(j),
                        y, 3);
        }
    }
    return canvas.finish();
}

QImage overgrowth()
{
    SheetCanvas canvas(700, 450);
    canvas.fillAll(growthSheetBackground());
    const std::array<Biome, 3> biomes{Biome::meadow, Biome::desert, Biome::snow};
    for (std::size_t i = 0; i < biomes.size(); ++i)
        for (int level = 0; level <= 4; ++level)
            canvas.draw(BuildArt::image(biomes[i], 99, false, level, 3, std::nullopt), 10 + 140 * level,
                        310 - 150 * static_cast<double>(i), 3);
    return canvas.finish();
}

QImage weather()
{
    SheetCanvas canvas(900, 420);
    canvas.fillAll(growthSheetBackground());
    const std::array<double, 4> depths{0.15, 0.4, 0.7, 1.0};
    for (int i = 0; i < 4; ++i) {
        canvas.fill(20, 412 - 60 * (i + 1), 400, 4, rgb(0.55, 0.58, 0.66));
        canvas.draw(ClimateArt::cap(100, depths[static_cast<std::size_t>(i)], static_cast<std::uint64_t>(i + 1)), 20,
                    400 - 60 * (i + 1), 4);
    }
    for (int stage = 0; stage <= 3; ++stage)
        canvas.draw(ClimateArt::snowman(stage, 5), 460 + 110 * stage, 270, 5);
    canvas.stretch(ClimateArt::leafUmbrella(), 460, 100, 175, 105);
    canvas.stretch(ClimateArt::splash(), 660, 140, 70, 40);
    const std::array<int, 4> months{4, 7, 10, 1};
    for (int i = 0; i < 4; ++i)
        canvas.draw(NotchArt::house(i % 2 == 1, months[static_cast<std::size_t>(i)], i == 2, 0), 10 + 150 * i, 10, 5);
    canvas.draw(NotchArt::hammock(20, true), 620, 40, 6);
    return canvas.finish();
}

QImage trees()
{
    struct Tree {
        std::uint64_t seed;
        int size;
        int month;
        bool mirror;
        PropArt::ShelfStyle shelf;
    };
    using Style = PropArt::ShelfStyle;
    constexpr std::array<Tree, 5> shelfTrees{{{3, 70, 6, false, Style::branch},
                                              {11, 100, 6, false, Style::treehouse},
                                              {29, 55, 10, false, Style::branch},
                                              {47, 90, 4, false, Style::branch},
                                              {5, 80, 6, true, Style::treehouse}}};
    SheetCanvas canvas(2130, 380);
    canvas.fillAll(growthSheetBackground());
    for (std::size_t i = 0; i < shelfTrees.size(); ++i) {
        const Tree& t = shelfTrees[i];
        const double x0 = 426 * static_cast<double>(i) + 10;
        const auto tree = PropArt::tree(t.size + 14, t.size, t.seed, t.month, t.mirror);
        if (!tree)
            continue;
        canvas.draw(tree, x0, 10, 3);
        const double trunkX = x0 + 3.0 * tree->width() * (t.mirror ? 41.0 : 25.0) / 66.0;
        const double shelfTop = 3.0 * t.size + 10;
        if (const auto shelf = PropArt::shelf(t.shelf, 59)) {
            const double left = t.mirror ? trunkX - 30 : trunkX + 30 - 3.0 * shelf->width();
            canvas.draw(shelf, left, shelfTop - 3.0 * shelf->height(), 3);
        }
        const auto& cabin = PropArt::cabin();
        if (t.shelf == Style::treehouse && cabin) {
            const double centre = t.mirror ? trunkX + 4 : trunkX - 4;
            canvas.draw(cabin, centre - 1.5 * cabin->width(), shelfTop, 3);
        }
    }
    return canvas.finish();
}

QImage story()
{
    SheetCanvas canvas(1700, 170);
    canvas.fillAll(rgb(0.10, 0.12, 0.20));
    std::vector<std::shared_ptr<const Image>> row{
        Effects::pixels({"l....l", ".l..l.", ".gggg.", "gGkGkg", "gGGGGg", ".gggg."},
                        {{"l", 0x8FD67A}, {"g", 0xCFF5C0}, {"G", 0xEFFFE8}, {"k", 0x3A5A3A}}),
        StoryArt::gliderLeaf(),
        StoryArt::pot(),
        AdventureArt::mine(false),
        AdventureArt::ferry(0),
        AdventureArt::lantern(),
        AdventureArt::gem(AdventureArt::Gem::amethyst),
        AdventureArt::gem(AdventureArt::Gem::starstone),
        VillageArt::merchant(0),
    };
    for (const auto item : {VillageArt::Item::lamps, VillageArt::Item::well, VillageArt::Item::spring,
                            VillageArt::Item::windmill, VillageArt::Item::arch})
        row.push_back(VillageArt::item(item, true, 0));
    double x = 10;
    for (const auto& sprite : row) {
        if (!sprite || sprite->isEmpty())
            continue;
        canvas.draw(sprite, x, 10, 3);
        x += 3.0 * sprite->width() + 20;
    }
    return canvas.finish();
}

QImage grove()
{
    // The painted size of each kind before the level's scale; the last two
    // kinds keep theirs at every level.
    constexpr std::array<std::pair<double, double>, 8> sizes{
        {{30, 52}, {46, 54}, {56, 34}, {110, 60}, {44, 40}, {96, 90}, {24, 60}, {48, 30}}};
    const int kinds = static_cast<int>(allGroveKinds.size());
    SheetCanvas canvas(1500, 340 * kinds);
    canvas.fillAll(growthSheetBackground());
    int n = 0;
    for (const GroveKind kind : allGroveKinds) {
        const std::size_t k = static_cast<std::size_t>(kind);
        for (int level = 0; level < 5; ++level, ++n) {
            GrovePlant plant;
            plant.kind = kind;
            plant.berries = 2 + 2 * level;
            plant.sparks = level == 0 ? 0 : cost(kind) * GrovePlant::thresholds[static_cast<std::size_t>(level - 1)];
            const bool scaled = kind != GroveKind::leafpile && kind != GroveKind::puffball;
            const double factor = scaled ? plant.scale() : 1;
            const double width = sizes[k].first * factor;
            const double height = sizes[k].second * factor;
            const GroveArt::Plant look{static_cast<GroveArt::Kind>(kind), static_cast<int>(plant.level()),
                                       plant.berries, plant.golden};
            const double fit = std::min({1.0, 330 / width, 290 / height});
            canvas.stretch(GroveArt::image(look, width, height, 0, false), 5 + 300 * (n % 5),
                           (kinds - 1 - n / 5) * 340 + 5, width * fit, height * fit);
        }
    }
    return canvas.finish();
}

}  // namespace ArtSheets
