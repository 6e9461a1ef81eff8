#include "Keepsakes/TreeCard.h"

#include "Bonsai/Bonsai.h"
#include "Engine/World.h"
#include "KeepsakeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using KeepsakeTest::Home;

Bonsai grownTree(std::int64_t each)
{
    Bonsai tree = Bonsai::planted("team/app", KeepsakeTest::localTime(2024, 5, 1, 10, 0));
    tree.sessions = each;
    for (std::int64_t i = 0; i < each; ++i)
        tree.branches.push_back(BonsaiBranch{1, 1, 1, 1});
    return tree;
}

TEST(TreeCard, LabelsTakeTheirPluralUnlessTheValueIsOne)
{
    const auto one = TreeCard::countLines(grownTree(1));
    ASSERT_EQ(one.size(), 4u);
    EXPECT_EQ(one[0], (std::pair<std::string, std::string>{"1", "Claude session \u00B7 a branch each"}));
    EXPECT_EQ(one[1].second, "file edit \u00B7 a leaf each");
    EXPECT_EQ(one[2].second, "task finished \u00B7 a flower each");
    EXPECT_EQ(one[3].second, "test run passed \u00B7 golden fruit");
    const auto two = TreeCard::countLines(grownTree(2));
    EXPECT_EQ(two[0], (std::pair<std::string, std::string>{"2", "Claude sessions \u00B7 a branch each"}));
    EXPECT_EQ(two[1].second, "file edits \u00B7 a leaf each");
    EXPECT_EQ(two[2].second, "tasks finished \u00B7 a flower each");
    EXPECT_EQ(two[3].second, "test runs passed \u00B7 golden fruit");
    EXPECT_EQ(TreeCard::countLines(grownTree(0))[0].first, "0");
}

TEST(TreeCard, HoursFromSixMinutesAndCommitsWhenTheRepoHasAny)
{
    struct Case {
        double minutes;
        std::int64_t commits;
        std::vector<std::string> extra;
    };
    const std::vector<Case> cases{
        {5, 0, {}},
        {6, 0, {"0.1 h"}},
        {90, 0, {"1.5 h"}},
        {0, 1, {"1"}},
        {125, 42, {"2.1 h", "42"}},
    };
    for (const Case& c : cases) {
        Bonsai tree = grownTree(1);
        tree.minutes = c.minutes;
        tree.repoCommits = c.commits;
        const auto lines = TreeCard::countLines(tree);
        ASSERT_EQ(lines.size(), 4 + c.extra.size()) << c.minutes;
        for (std::size_t i = 0; i < c.extra.size(); ++i)
            EXPECT_EQ(lines[4 + i].first, c.extra[i]);
    }
    Bonsai both = grownTree(1);
    both.minutes = 60;
    both.repoCommits = 3;
    const auto lines = TreeCard::countLines(both);
    EXPECT_EQ(lines[4].second, "of Claude working beside it");
    EXPECT_EQ(lines[5].second, "commits in the repo so far");
}

TEST(TreeCard, PictureScaleFitsTheSpaceBetweenThreeAndNine)
{
    EXPECT_EQ(TreeCard::drawScale(20, 30), 9);
    EXPECT_EQ(TreeCard::drawScale(174, 40), 3);
    EXPECT_EQ(TreeCard::drawScale(400, 400), 3);
    EXPECT_EQ(TreeCard::drawScale(100, 60), 5);   // 520 / 100 = 5.2
    EXPECT_EQ(TreeCard::drawScale(60, 100), 4);   // 430 / 100 = 4.3
}

TEST(TreeCard, SavedUnderTheProjectWithSlashesAsDashes)
{
    KeepsakeTest::GuiApp gui;
    World world{3};
    Home home;
    const Bonsai tree = grownTree(2);
    const auto picture = TreeCard::render(tree, world, home.now);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(1000, 620));
    // The day gradient's top colour at the top-left corner.
    EXPECT_EQ(QColor(picture->pixel(0, 0)).name(), QColor(0xED, 0xF5, 0xFC).name());

    const auto file = TreeCard::make(tree, world, home.shelf());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename().string(), "Tree team-app 2025-03-07 09.05.png");
    EXPECT_TRUE(std::filesystem::exists(*file));
    ASSERT_EQ(home.copied.size(), 1u);
    EXPECT_EQ(home.copied.front().size(), QSize(1000, 620));
}

TEST(TreeCard, SavedInTheUsersPicturesFolderUnderANameThatStaysOneFile)
{
    KeepsakeTest::GuiApp gui;
    World world{3};
    Home home;
    KeepsakeTest::ConfigHome config(home.path() / "config");
    config.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const std::string stamp = " 2025-03-07 09.05.png";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"team/app", "Tree team-app" + stamp},
        {"a\\b\tc\x01"
         "d",
         "Tree a-b-c-d" + stamp},
        {"..", "Tree --" + stamp},
        // Far past what a file name may hold: shortened, and still saved.
        {std::string(300, 'x'), "Tree " + std::string(64, 'x') + stamp},
    };
    for (const auto& [project, name] : cases) {
        Bonsai tree = grownTree(1);
        tree.project = project;
        const auto file = TreeCard::make(tree, world, home.shelf());
        ASSERT_TRUE(file) << project;
        EXPECT_EQ(*file, home.path() / "Bilder" / "Tuftkins" / name);
        EXPECT_TRUE(std::filesystem::is_regular_file(*file)) << *file;
    }
}

}  // namespace
