#include "Keepsakes/VillagePage.h"

#include "Engine/World.h"
#include "KeepsakeFixture.h"
#include "Shell/ShellFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using KeepsakeTest::Home;

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(VillagePage, GroupsLargeCountsButNeverTheTreeCountInTheSummary)
{
    KeepsakeTest::GuiApp gui;
    VillagePage::Stats stats;
    stats.tasks = 1;
    stats.edits = 12345;
    stats.trees = 1234;
    const std::string html = VillagePage::page(stats, {}, KeepsakeTest::localTime(2025, 3, 7, 9, 0));
    EXPECT_NE(html.find("A village grown by Claude Code sessions: 1 tasks, 12,345 file edits, 1234 project trees."),
              std::string::npos);
    EXPECT_NE(html.find("<div class=\"tile\"><b>12,345</b><span>file edits</span><small>a block placed for "
                        "each</small></div>"),
              std::string::npos);
    EXPECT_NE(html.find("<b>1</b><span>Claude task</span>"), std::string::npos);
    EXPECT_NE(html.find("<b>1,234</b><span>project trees</span>"), std::string::npos);
    // Zero totals leave their tiles out.
    EXPECT_EQ(occurrences(html, "class=\"tile\""), 3u);
    EXPECT_EQ(html.find("gems"), std::string::npos);
    EXPECT_NE(html.find("<footer>Updated March 7, 2025."), std::string::npos);
    EXPECT_EQ(html.substr(0, 16), "<!doctype html>\n");
}

TEST(VillagePage, OutsideTextIsEscaped)
{
    KeepsakeTest::GuiApp gui;
    const std::string html =
        VillagePage::page({}, {{"Moss & <Co>", "\"fire\"", "img/a.png"}, {"Bo", "leaf", "img/b.png"}}, 0);
    EXPECT_NE(html.find("<li><img src=\"img/a.png\" alt=\"\" width=\"96\" height=\"96\"><b>Moss &amp; "
                        "&lt;Co&gt;</b><span>&quot;fire&quot;</span></li>\n      <li>"),
              std::string::npos);
    EXPECT_EQ(occurrences(html, "class=\"tile\""), 0u);
}

TEST(VillagePage, SpeciesIdsThatAreNotPlainFileNamesAreSkipped)
{
    for (const char* id : {"", ".", "..", "../x", "a/b", "a\\b", "a\nb"})
        EXPECT_FALSE(VillagePage::plainFileName(id)) << id;
    for (const char* id : {"kindlet", "moss-bun", "a.b", "..x"})
        EXPECT_TRUE(VillagePage::plainFileName(id)) << id;
}

TEST(VillagePage, WritesThePictureTheSpritesAndThePage)
{
    KeepsakeTest::GuiApp gui;
    World world{7};
    world.screens = {Rect{0, 0, 1440, 900}};
    SpriteLibrary::SpeciesByID species;
    for (const char* id : {"kindlet", "kindlet", "flurrie", "ghost"}) {
        LoadedSpecies loaded = ShellTest::species(id);
        loaded.frames = {Image::make(8, 6, std::vector<std::uint32_t>(48, 0xff00ff00))};
        world.spawn(loaded.info);
        if (std::string(id) != "ghost")
            species.insert_or_assign(id, std::move(loaded));
    }
    world.grove->tasks = 3;
    Home home;
    const auto folder = home.path() / "page";
    const auto index = VillagePage::write(folder, world, species, home.now);
    ASSERT_TRUE(index);
    EXPECT_EQ(*index, folder / "index.html");
    EXPECT_EQ(QImage(QString::fromStdString((folder / "village.png").string())).size(), QSize(1600, 660));
    EXPECT_EQ(QImage(QString::fromStdString((folder / "img" / "kindlet.png").string())).size(), QSize(8, 6));
    EXPECT_TRUE(std::filesystem::exists(folder / "img" / "flurrie.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "img" / "ghost.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / VillagePage::markerFile));
    std::stringstream html;
    html << std::ifstream(*index).rdbuf();
    EXPECT_EQ(occurrences(html.str(), "<li>"), 2u);
    EXPECT_NE(html.str().find("<b>3</b><span>Claude tasks</span>"), std::string::npos);
    // The folder is the page's now.
    EXPECT_EQ(VillagePage::pageFolder((home.path() / "page").string(), home.path()),
              std::filesystem::canonical(folder));

    world.screens.clear();
    EXPECT_EQ(VillagePage::write(home.path() / "none", world, species, home.now), std::nullopt);
}

// With the village off the page is titled for the troupe and speaks of no
// village, building, block or digging (the picture's file keeps its name;
// the hanging home is a house, but not the village's); with it on, it reads
// as a village's.
TEST(VillagePage, TheVillageIsSpokenOfOnlyWhileItIsOn)
{
    KeepsakeTest::GuiApp gui;
    const std::regex villageWords(R"(\b(village|merchant|buildings?|build|mine|dug|blocks?)\b)", std::regex::icase);
    struct Case {
        bool villageOn;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {false,
         {"<title>My Tuftkins</title>", "<h1>My Tuftkins</h1>", "content=\"My Tuftkins\"",
          "What my Tuftkins grew with Claude Code sessions: 4 tasks,", "<small>a leaf on a tree for each</small>",
          "<small>found on treasure runs</small>"}},
        {true,
         {"<title>My Tuftkins village</title>", "<h1>My Tuftkins village</h1>",
          "A village grown by Claude Code sessions: 4 tasks,", "<small>a block placed for each</small>",
          "<small>dug up or found on treasure runs</small>"}},
    };
    for (const Case& c : cases) {
        VillagePage::Stats stats;
        stats.villageOn = c.villageOn;
        stats.tasks = 4;
        stats.edits = 9;
        stats.gems = 2;
        std::string html = VillagePage::page(stats, {}, KeepsakeTest::localTime(2025, 3, 7, 9, 0));
        for (const std::string& part : c.shown)
            EXPECT_NE(html.find(part), std::string::npos) << c.villageOn << ": " << part;
        for (auto at = html.find("village.png"); at != std::string::npos; at = html.find("village.png"))
            html.erase(at, 11);
        const auto style = html.find("<style>");  // "display: block" is no village block
        html.erase(style, html.find("</style>") - style);
        EXPECT_EQ(std::regex_search(html, villageWords), c.villageOn) << html;
    }
}

TEST(VillagePage, StatsCountBlocksEvenWhenTheVillageIsOff)
{
    World world{7};
    House house;
    house.biome = "meadow";
    house.blocks = 12;
    House mine;
    mine.biome = "mine";
    mine.blocks = 50;
    world.grove->village = {house, mine};
    world.grove->gems = {{"ruby", 2}, {"opal", 1}};
    world.mossMinutes = 41.9;
    world.villageOn = false;
    const auto off = VillagePage::stats(world);
    EXPECT_EQ(off.buildings, 0);
    EXPECT_EQ(off.edits, 12);
    EXPECT_EQ(off.gems, 3);
    EXPECT_EQ(off.mossMinutes, 41);
    EXPECT_FALSE(off.villageOn);
    world.villageOn = true;
    EXPECT_EQ(VillagePage::stats(world).buildings, 1);
    EXPECT_TRUE(VillagePage::stats(world).villageOn);
}

}  // namespace
