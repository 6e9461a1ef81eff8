#include "Store/SeedBook.h"
#include "Store/WinFlagRecord.h"

#include "Defaults.h"
#include "Engine/World.h"
#include "PlatformFakes.h"
#include "Shell/ShellFixture.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// 2023-11-14 22:13:20 UTC.
constexpr double seedBookWall = 1700000000;

struct SeedBookDesk {
    Defaults defaults;
    FakeClocks clocks;
    std::vector<std::string> logLines;

    SeedBookDesk() { clocks.wallNow = seedBookWall; }

    SeedBook book()
    {
        return SeedBook(defaults, clocks, [this](const std::string& line) { logLines.push_back(line); });
    }
};

Plant seedBookPlant(PlantKind kind, bool golden = false)
{
    return Plant{.kind = kind, .growth = 1, .golden = golden};
}

}  // namespace

TEST(LocalDayKey, NamesTheLocalDate)
{
    struct Row {
        double wall;
        double offset;
        const char* key;
    };
    const Row rows[] = {
        {0, 0, "1970-01-01"},
        {seedBookWall, 0, "2023-11-14"},
        {seedBookWall, 7200, "2023-11-15"},  // already past midnight two zones east
        {1699920000, -1, "2023-11-13"},      // one second before midnight one second west
        {1709164800, 0, "2024-02-29"},
        {-86400, 0, "1969-12-31"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(localDayKey(row.wall, row.offset), row.key) << row.wall << " " << row.offset;
}

TEST(SeedBookRecord, CountsKindsGoldensAndDaysAndSavesThem)
{
    SeedBookDesk desk;
    SeedBook book = desk.book();
    EXPECT_EQ(book.found(), 0);
    EXPECT_EQ(book.today(), 0);

    EXPECT_TRUE(book.record(seedBookPlant(PlantKind::moonflower)));
    EXPECT_FALSE(book.record(seedBookPlant(PlantKind::moonflower, true)));
    EXPECT_TRUE(book.record(seedBookPlant(PlantKind::tulip, true)));
    EXPECT_EQ(book.found(), 2);
    EXPECT_EQ(book.today(), 3);

    EXPECT_EQ(*desk.defaults.find("seedbook.v1"), json::parse(R"({"moonflower":2,"tulip":1})"));
    EXPECT_EQ(*desk.defaults.find("harvests.v1"), json::parse(R"({"2023-11-14":3})"));
    EXPECT_EQ(*desk.defaults.find("seedbook.golden.v1"), json::parse(R"({"moonflower":1,"tulip":1})"));

    // A second book reads back what the first one wrote.
    SeedBook again = desk.book();
    EXPECT_EQ(again.counts(), book.counts());
    EXPECT_EQ(again.goldens(), book.goldens());
    EXPECT_EQ(again.today(), 3);
    EXPECT_TRUE(desk.logLines.empty());

    // After local midnight nothing is grown today until the next plant.
    desk.clocks.wallNow = seedBookWall + 2 * 3600;
    EXPECT_EQ(again.today(), 0);
    EXPECT_EQ(again.grownTodayItem(), std::nullopt);
    again.record(seedBookPlant(PlantKind::daisy));
    EXPECT_EQ(again.grownTodayItem(), "Grown today: 1 plant");
    EXPECT_EQ(again.days().at("2023-11-14"), 3);
}

TEST(SeedBookRecord, AnnouncesNewKindsAndGoldenPlants)
{
    SeedBookDesk desk;
    SeedBook book = desk.book();
    struct Step {
        Plant plant;
        std::optional<SeedBook::Bubble> bubble;
    };
    const Step steps[] = {
        {seedBookPlant(PlantKind::moonflower), SeedBook::Bubble{"New seed: Moonflower! (epic, 1/19)", 5}},
        {seedBookPlant(PlantKind::moonflower, true), SeedBook::Bubble{"Ooh, a golden moonflower!", 4}},
        {seedBookPlant(PlantKind::moonflower), std::nullopt},
        // A golden plant of a new kind is announced as new only.
        {seedBookPlant(PlantKind::flytrap, true), SeedBook::Bubble{"New seed: Venus flytrap! (rare, 2/19)", 5}},
        {seedBookPlant(PlantKind::flytrap, true), SeedBook::Bubble{"Ooh, a golden venus flytrap!", 4}},
    };
    for (const Step& step : steps) {
        const bool isNew = book.record(step.plant);
        EXPECT_EQ(book.announcement(step.plant, isNew), step.bubble) << rawValue(step.plant.kind);
    }
    EXPECT_EQ(book.goldens().at("flytrap"), 2);
}

TEST(SeedBookMenu, ListsEveryKindByTier)
{
    SeedBookDesk desk;
    SeedBook book = desk.book();
    EXPECT_EQ(book.menuTitle(), "Seed Book (0/19)");
    const auto fresh = book.menuTiers();
    ASSERT_EQ(fresh.size(), 5u);
    EXPECT_EQ(fresh[2], (std::vector<std::string>{"??? · rare", "??? · rare", "??? · rare · spring only",
                                                  "??? · rare · winter only", "??? · rare"}));
    EXPECT_EQ(fresh[3][0], "??? · epic · night only");
    EXPECT_EQ(fresh[4].size(), 3u);

    book.record(seedBookPlant(PlantKind::moonflower));
    book.record(seedBookPlant(PlantKind::moonflower, true));
    book.record(seedBookPlant(PlantKind::tulip));
    EXPECT_EQ(book.menuTiers()[3][0], "Moonflower · epic · grown 2× · ✨ 1 golden");
    EXPECT_EQ(book.menuTiers()[0][0], "Tulip · common · grown 1×");
    EXPECT_EQ(book.grownTodayItem(), "Grown today: 3 plants");

    for (PlantKind kind : allPlantKinds)
        book.record(seedBookPlant(kind));
    EXPECT_EQ(book.menuTitle(), "Seed Book (19/19)");
}

TEST(SeedBookStore, AWrongTypeIsKeptAsideAndReadEntryByEntry)
{
    SeedBookDesk desk;
    const json array = json::parse("[1,2]");
    const json mixed = json::parse(R"({"tulip":2,"daisy":"three","carrot":4.0,"bonsai":1.5})");
    desk.defaults.set("seedbook.v1", mixed);
    desk.defaults.set("harvests.v1", array);
    desk.defaults.set("seedbook.golden.v1", json::parse(R"({"tulip":1})"));

    SeedBook book = desk.book();
    EXPECT_EQ(book.counts(), (SeedBook::Counts{{"tulip", 2}, {"carrot", 4}}));
    EXPECT_TRUE(book.days().empty());
    EXPECT_EQ(book.goldens(), (SeedBook::Counts{{"tulip", 1}}));
    EXPECT_EQ(desk.logLines,
              (std::vector<std::string>{"Tuftkins: stored seedbook.v1 had 2 unreadable entries; skipped them and "
                                        "kept the stored value as seedbook.v1.bad",
                                        "Tuftkins: stored harvests.v1 could not be read; kept it as harvests.v1.bad"}));

    book.record(seedBookPlant(PlantKind::tulip));
    EXPECT_EQ(*desk.defaults.find("seedbook.v1"), json::parse(R"({"tulip":3,"carrot":4})"));
    EXPECT_EQ(*desk.defaults.find("seedbook.v1.bad"), mixed);
    EXPECT_EQ(*desk.defaults.find("harvests.v1.bad"), array);
    EXPECT_EQ(desk.defaults.find("seedbook.golden.v1.bad"), nullptr);
}

TEST(WinFlagStore, OneBadFlagLosesOnlyItself)
{
    Defaults defaults;
    std::vector<std::string> log;
    const auto logLine = [&log](const std::string& line) { log.push_back(line); };
    EXPECT_EQ(WinFlagRecord::read(defaults, logLine), std::nullopt);

    const json stored = json::parse(R"([{"windowID":3,"offset":20,"day":19675,"tint":1},{"windowID":3},
                                        {"windowID":4,"offset":33.5,"day":19675,"tint":4}])");
    defaults.set("winFlags.v1", stored);
    EXPECT_EQ(WinFlagRecord::read(defaults, logLine), (std::vector<WinFlag>{{3, 20, 19675, 1}, {4, 33.5, 19675, 4}}));
    EXPECT_EQ(*defaults.find("winFlags.v1.bad"), stored);
    EXPECT_EQ(log, std::vector<std::string>{"Tuftkins: stored winFlags.v1 had 1 unreadable flag(s); skipped them and "
                                            "kept the stored value as winFlags.v1.bad"});

    defaults.set("winFlags.v1", "flags");
    EXPECT_EQ(WinFlagRecord::read(defaults, logLine), std::nullopt);
    EXPECT_EQ(*defaults.find("winFlags.v1.bad"), "flags");
}

TEST(GardenShell, NoonPicnicOnceADayAndBloomsReachTheSeedBook)
{
    ShellTest::Desk desk;
    desk.clocks.wallNow = 1700049600;  // 2023-11-15 12:00 UTC
    auto app = desk.launch();
    app->world.creatures.clear();
    auto c = std::make_shared<Creature>(90, TestSpecies::basic(), Vec2{300, app->world.screens[0].y});
    c->activity = Activity::idle;
    c->groundOwner = -1;
    app->world.creatures.push_back(c);

    desk.defaults.set("garden.lastPicnic", 20231114);  // not a day key: kept aside, not lost
    desk.clocks.mediaNow = 1005;
    app->housekeeping(1);  // the 15-s gate starts counting
    EXPECT_FALSE(app->world.picnic);
    desk.clocks.mediaNow = 1020;
    app->housekeeping(1);
    ASSERT_TRUE(app->world.picnic);
    EXPECT_EQ(desk.defaults.string("garden.lastPicnic"), "2023-11-15");
    EXPECT_EQ(*desk.defaults.find("garden.lastPicnic.bad"), 20231114);

    app->world.picnic.reset();
    desk.clocks.mediaNow += 15;
    app->housekeeping(1);
    EXPECT_FALSE(app->world.picnic);  // once a day

    c->job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 5, 0);
    c->job->garden.bloomed = {seedBookPlant(PlantKind::bonsai)};
    // The window boxes record blooms through the application's hooks.
    const WorkSiteHooks hooks = app->siteHooks();
    EXPECT_TRUE(hooks.recordPlant(c->job->garden.bloomed[0]));
    EXPECT_EQ(*desk.defaults.find("seedbook.v1"), json::parse(R"({"bonsai":1})"));
    EXPECT_EQ(hooks.kindsFound(), 1);
    EXPECT_EQ(hooks.localHour(), 12);

    // After midnight the nearest free creature brings the blanket toward the pointer.
    c->job.reset();
    desk.clocks.wallNow = 1700100000;  // 2023-11-16 02:00 UTC
    desk.input.state.position = PointerState::Point{500, 400};
    desk.clocks.mediaNow += 15;
    app->housekeeping(1);
    ASSERT_TRUE(c->mossTask);
    EXPECT_EQ(c->mossTask->kind, MossTask::Kind(MossTask::Kind::Blanket{500}));
    EXPECT_EQ(desk.defaults.string("garden.lastBlanket"), "2023-11-16");
}

TEST(GardenShell, TheMossCommandSavesThroughTheApplication)
{
    ShellTest::Desk desk;
    auto app = desk.launch();
    EXPECT_EQ(app->control.handleControl("POST", "/moss", {{"minutes", "999"}}),
              (ControlReply{200, R"({"ok":true,"minutes":300,"care":100})"}));
    EXPECT_EQ(desk.defaults.number("moss.v1"), 300);
    EXPECT_EQ(app->currentRate, 60);
    EXPECT_EQ(app->control.handleControl("POST", "stretch", {}), (ControlReply{200, R"({"ok":true})"}));
}
