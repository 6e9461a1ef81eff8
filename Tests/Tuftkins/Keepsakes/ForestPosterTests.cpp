#include "Keepsakes/ForestPoster.h"

#include "Bonsai/Bonsai.h"
#include "Engine/World.h"
#include "KeepsakeFixture.h"

#include <gtest/gtest.h>

namespace {

using KeepsakeTest::Home;

Bonsai treeWithEdits(const std::string& project, std::int64_t edits)
{
    Bonsai tree = Bonsai::planted(project, KeepsakeTest::localTime(2025, 1, 2, 10, 0));
    tree.sessions = 1;
    tree.branches.push_back(BonsaiBranch{1, edits, 0, 0});
    return tree;
}

TEST(ForestPoster, MostEditsInTheMiddleAndEqualsKeepBookOrder)
{
    std::vector<Bonsai> equal;
    for (int i = 0; i < 10; ++i)
        equal.push_back(treeWithEdits("p" + std::to_string(i), 4));
    EXPECT_EQ(ForestPoster::arrangement(equal), (std::vector<std::size_t>{9, 7, 5, 3, 1, 0, 2, 4, 6, 8}));

    const std::vector<Bonsai> mixed{treeWithEdits("a", 1), treeWithEdits("b", 9), treeWithEdits("c", 5),
                                    treeWithEdits("d", 7)};
    // Sorted b, d, c, a: b placed, d to its left, c to the right, a to the left.
    EXPECT_EQ(ForestPoster::arrangement(mixed), (std::vector<std::size_t>{0, 3, 1, 2}));
    EXPECT_TRUE(ForestPoster::arrangement({}).empty());
}

TEST(ForestPoster, ScaleFromTheTallestPictureAndTheWidthLimit)
{
    EXPECT_EQ(ForestPoster::scale({QSize(30, 50)}), 6);
    EXPECT_EQ(ForestPoster::scale({QSize(30, 160)}), 3);
    EXPECT_EQ(ForestPoster::scale({QSize(30, 100), QSize(20, 80)}), 4);
    EXPECT_EQ(ForestPoster::posterWidth({QSize(30, 50)}, 6), 1200);

    // Eight trees 60 wide: at scale 4 they need 8 × 240 + 9 × 70 + 80 = 2630.
    const std::vector<QSize> many(8, QSize(60, 100));
    EXPECT_EQ(ForestPoster::scale(many), 3);
    EXPECT_EQ(ForestPoster::posterWidth(many, 3), 8 * 180 + 9 * 70 + 80);
    // Wider than 2400 even at 3: the poster grows.
    const std::vector<QSize> wide(12, QSize(60, 100));
    EXPECT_EQ(ForestPoster::scale(wide), 3);
    EXPECT_GT(ForestPoster::posterWidth(wide, 3), 2400);
}

TEST(ForestPoster, CountsNameFruitOnlyWhenThereIsSome)
{
    Bonsai tree = treeWithEdits("site", 12);
    tree.species = BonsaiSpecies::maple;
    tree.sessions = 3;
    EXPECT_EQ(ForestPoster::countsLine(tree), "Maple \u00B7 3 sessions \u00B7 12 edits \u00B7 0 tasks");
    tree.branches.push_back(BonsaiBranch{-1, 0, 1, 1});
    EXPECT_EQ(ForestPoster::countsLine(tree),
              "Maple \u00B7 3 sessions \u00B7 12 edits \u00B7 1 task \u00B7 1 green test run");
}

TEST(ForestPoster, SameWidthAndNightGiveTheSameScenery)
{
    KeepsakeTest::GuiApp gui;
    const QImage day = ForestPoster::scenery(1500, false);
    EXPECT_EQ(day.size(), QSize(1500, 760));
    EXPECT_EQ(day, ForestPoster::scenery(1500, false));
    EXPECT_EQ(ForestPoster::scenery(1500, true), ForestPoster::scenery(1500, true));
    EXPECT_NE(day, ForestPoster::scenery(1500, true));
    // The soil band at the foot, darker at night.
    EXPECT_EQ(QColor(day.pixel(700, 759)).name(), QColor(107, 68, 40).name());
}

TEST(ForestPoster, NoTreesNoPosterAndNoFolder)
{
    KeepsakeTest::GuiApp gui;
    World world{3};
    Home home;
    EXPECT_EQ(ForestPoster::render(world, {}, home.now), std::nullopt);
    EXPECT_EQ(ForestPoster::make(world, {}, home.shelf()), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Pictures"));
}

TEST(ForestPoster, OneTreeMakesAPosterTwelveHundredWide)
{
    KeepsakeTest::GuiApp gui;
    World world{3};
    world.bonsaiBook.trees = {treeWithEdits("team/app", 20)};
    Home home;
    const auto file = ForestPoster::make(world, {}, home.shelf());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename().string(), "Forest 2025-03-07 09.05.png");
    const QImage saved(QString::fromStdString(file->string()));
    EXPECT_EQ(saved.size(), QSize(1200, 760));
    EXPECT_EQ(home.copied.size(), 1u);
}

}  // namespace
