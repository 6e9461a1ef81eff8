#include "Keepsakes/Snapshot.h"

#include "Bonsai/Bonsai.h"
#include "Engine/World.h"
#include "KeepsakeFixture.h"
#include "Shell/ShellFixture.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

using KeepsakeTest::Home;

constexpr double snapNow = 1'741'338'000;  // 2025-03-07

struct Village {
    KeepsakeTest::GuiApp gui;
    World world{7};
    SpriteLibrary::SpeciesByID species;

    Village()
    {
        world.screens = {Rect{0, 0, 1440, 900}};
        world.wallClock = snapNow;
        world.villageOn = false;
    }

    // A species whose one frame is a solid red square.
    void bringOut(const std::string& id)
    {
        LoadedSpecies loaded = ShellTest::species(id);
        loaded.frames = {Image::make(32, 32, std::vector<std::uint32_t>(32 * 32, 0xffff0000))};
        world.spawn(loaded.info);
        species.insert_or_assign(id, std::move(loaded));
    }

    House house(std::string biome, std::int64_t blocks, double x)
    {
        House h;
        h.biome = std::move(biome);
        h.blocks = blocks;
        h.x = x;
        h.builtAt = snapNow - 3600;
        return h;
    }

    QImage picture() const
    {
        const auto image = VillageSnapshot::render(world, species);
        EXPECT_TRUE(image);
        return image ? *image : QImage();
    }
};

// The pixel at (x, y), y counted up from the bottom edge.
QRgb upPixel(const QImage& image, int x, int y) { return image.pixel(x, VillageSnapshot::height - 1 - y); }

bool nearColour(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(VillageSnapshot, NoScreenPaintsNothing)
{
    Village v;
    v.world.screens.clear();
    EXPECT_EQ(VillageSnapshot::render(v.world, v.species), std::nullopt);
    Home home;
    EXPECT_EQ(VillageSnapshot::make(v.world, v.species, home.shelf()), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Pictures"));
}

TEST(VillageSnapshot, SkyGoesFromItsTopColourAndTheBandLiesAtTheFoot)
{
    struct Case {
        bool night;
        QRgb top;
    };
    for (const Case c : {Case{false, qRgb(0x8C, 0xC7, 0xFA)}, Case{true, qRgb(0x12, 0x17, 0x38)}}) {
        Village v;
        v.world.isNight = c.night;
        const QImage image = v.picture();
        ASSERT_EQ(image.size(), QSize(1600, 660));
        EXPECT_TRUE(nearColour(upPixel(image, 1595, 659), c.top)) << c.night << " " << std::hex << upPixel(image, 1595, 659);
        EXPECT_EQ(upPixel(image, 800, 5), qRgb(0x6B, 0x45, 0x29)) << c.night;
        EXPECT_EQ(upPixel(image, 20, 49), qRgb(0x6B, 0x45, 0x29)) << c.night;
    }
}

TEST(VillageSnapshot, CreaturesStandSpreadAcrossTheFront)
{
    EXPECT_EQ(VillageSnapshot::creatureXs(0), std::vector<double>{});
    EXPECT_EQ(VillageSnapshot::creatureXs(1), std::vector<double>{60});
    EXPECT_EQ(VillageSnapshot::creatureXs(2), (std::vector<double>{60, 1500}));
    const std::vector<double> ten{60, 220, 380, 540, 700, 860, 1020, 1180, 1340, 1500};
    EXPECT_EQ(VillageSnapshot::creatureXs(10), ten);
    EXPECT_EQ(VillageSnapshot::creatureXs(14), ten);

    Village v;
    v.bringOut("kindlet");
    v.bringOut("mossbun");
    v.bringOut("kindlet");
    const QImage image = v.picture();
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(upPixel(image, 60, 120), red);
    EXPECT_EQ(upPixel(image, 1500, 120), red);
    EXPECT_NE(upPixel(image, 780, 120), red);
}

TEST(VillageSnapshot, HousesOvergrowWithTheirAge)
{
    struct Case {
        std::optional<double> hoursAgo;
        int stage;
    };
    for (const Case c : {Case{std::nullopt, 0}, Case{5, 0}, Case{6, 1}, Case{30, 2}, Case{100, 3}, Case{240, 4}}) {
        const std::optional<double> builtAt =
            c.hoursAgo ? std::optional<double>(snapNow - *c.hoursAgo * 3600) : std::nullopt;
        EXPECT_EQ(VillageSnapshot::overgrowth(builtAt, snapNow), c.stage) << c.hoursAgo.value_or(-1);
    }
}

TEST(VillageSnapshot, OnlyTheFourTreesSeenLastRestOnTheBrackets)
{
    BonsaiBook book;
    for (int i = 0; i < 6; ++i) {
        Bonsai tree = Bonsai::planted("project " + std::to_string(i), snapNow - 86400);
        tree.lastSeen = snapNow - std::vector<double>{50, 10, 40, 10, 30, 60}[static_cast<std::size_t>(i)];
        book.trees.push_back(tree);
    }
    const auto resting = VillageSnapshot::restingTrees(book);
    std::vector<std::string> names;
    for (const Bonsai* tree : resting)
        names.push_back(tree->project);
    EXPECT_EQ(names, (std::vector<std::string>{"project 1", "project 3", "project 4", "project 2"}));

    Village v;
    v.world.bonsaiBook = book;
    const QImage withTrees = v.picture();
    v.world.bonsaiBook = {};
    const QImage bare = v.picture();
    // The bracket's wall post at the left of each of the four shelves.
    for (int i = 0; i < 4; ++i) {
        const int y = 170 + 110 * i - 36 + 5;
        EXPECT_NE(upPixel(withTrees, 1383, y), upPixel(bare, 1383, y)) << i;
    }
    EXPECT_EQ(upPixel(withTrees, 1383, 170 + 440 - 36 + 5), upPixel(bare, 1383, 170 + 440 - 36 + 5));
}

TEST(VillageSnapshot, TotalsCountWhatWasMade)
{
    Village v;
    EXPECT_EQ(VillageSnapshot::totalsLine(v.world), "");
    v.world.grove->tasks = 3;
    v.world.grove->gems = {{"ruby", 2}, {"amber", 1}};
    v.world.grove->village = {v.house("meadow", 12, 0.2), v.house("mine", 1, 0.5), v.house("item:well", 1, 0.6)};
    v.world.villageOn = false;
    EXPECT_EQ(VillageSnapshot::totalsLine(v.world), "3 Claude tasks  \u00B7  12 file edits  \u00B7  3 gems");
    v.world.villageOn = true;
    v.world.grove->tasks = 1;
    v.world.grove->gems.clear();
    EXPECT_EQ(VillageSnapshot::totalsLine(v.world), "1 Claude task  \u00B7  1 building  \u00B7  12 file edits");
}

TEST(VillageSnapshot, VillageOffShowsTheHangingHomeInsteadOfTheHouses)
{
    Village v;
    v.world.grove->village = {v.house("meadow", 40, 0.05)};
    const QRgb rope = qRgb(0x8A, 0x6B, 0x4A);
    v.world.villageOn = false;
    const QImage home = v.picture();
    EXPECT_EQ(upPixel(home, 998, 655), rope);
    EXPECT_EQ(upPixel(home, 1144, 657), rope);
    v.world.villageOn = true;
    const QImage village = v.picture();
    EXPECT_NE(upPixel(village, 998, 655), rope);
    // The house stands left of the island's middle only when the village is on.
    int changed = 0;
    for (int x = 60; x < 160; ++x)
        changed += upPixel(home, x, 130) != upPixel(village, x, 130);
    EXPECT_GT(changed, 10);
}

// The picture's title and the line under it speak of the village only
// while it is on; off, they name what the picture shows.
TEST(VillageSnapshot, TheTitlesSpeakOfTheVillageOnlyWhileItIsOn)
{
    World world{7};
    for (const auto& [on, title, subtitle] : std::vector<std::tuple<bool, std::string, std::string>>{
             {false, "My Tuftkins", "Grown with my Claude Code sessions"},
             {true, "My Tuftkins village", "Built one block at a time by my Claude Code sessions"}}) {
        world.villageOn = on;
        EXPECT_EQ(VillageSnapshot::titles(world), std::make_pair(title, subtitle)) << on;
    }
}

TEST(VillageSnapshot, MakeSavesTheVillageFileOfTheMinute)
{
    Village v;
    Home home;
    const auto file = VillageSnapshot::make(v.world, v.species, home.shelf());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename(), "Village 2025-03-07 09.05.png");
    EXPECT_EQ(QImage(QString::fromStdString(file->string())).size(), QSize(1600, 660));
    EXPECT_EQ(home.copied.size(), 1u);
}

}  // namespace
