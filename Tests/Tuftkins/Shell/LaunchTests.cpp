#include "ShellFixture.h"
#include "Companion/SessionLog.h"

#include "Shell/QtPlatformChoice.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;
using namespace ShellTest;

namespace {

TEST(Launch, EveryDisplayRunsThroughXAndOnlyTheDisplayLessPlatformsStay)
{
    struct Case {
        const char* chosen;
        bool headless;
        std::string platform;
    };
    const Case cases[] = {
        {nullptr, false, "xcb"},  // a Wayland session's default included
        {"", false, "xcb"},
        {"wayland", false, "xcb"},
        {"wayland-egl", false, "xcb"},
        {"xcb", false, "xcb"},
        {"xcb:no-grab", false, "xcb:no-grab"},
        {"offscreen", true, ""},
        {"offscreen:fontengine=freetype", true, ""},
        {"minimal", true, ""},
    };
    for (const Case& c : cases) {
        const QtPlatformChoice choice = chooseQtPlatform(c.chosen);
        EXPECT_EQ(choice.headless, c.headless) << (c.chosen ? c.chosen : "(unset)");
        EXPECT_EQ(choice.platform, c.platform) << (c.chosen ? c.chosen : "(unset)");
    }
}

TEST(Launch, AnEmptySettingsStoreGivesTheDefaults)
{
    Desk desk;
    auto app = desk.launch();
    World& w = app->world;
    EXPECT_EQ(w.mossMinutes, 45);
    EXPECT_EQ(w.mossCare, 1.0);
    EXPECT_EQ(w.nurserySide(), 1);
    EXPECT_EQ(w.grove->tasks, 0);  // a fresh grove with its first plot open
    ASSERT_EQ(w.grove->plants.size(), 1u);
    EXPECT_EQ(w.grove->plants[0].kind, GroveKind::bouncecap);
    EXPECT_TRUE(w.bonsaiBook.trees.empty());
    EXPECT_EQ(w.houseDaisies + w.pantry + w.homeCare + w.fireflyJar, 0);
    EXPECT_EQ(w.porchLeaves + w.roofSnow, 0);
    EXPECT_EQ(rosterOf(w), (std::vector<std::string>{"kindlet", "flurrie", "dandelet"}));
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"kindlet", "flurrie", "dandelet"}));
    EXPECT_EQ(w.screens, (std::vector<Rect>{Rect{0, 0, 1440, 875}}));
    EXPECT_EQ(desk.timer.intervals, std::vector<double>{1.0 / 60});
    EXPECT_TRUE(desk.logLines.empty());
}

TEST(Launch, RestoresTheStoredValuesLeniently)
{
    Desk desk;
    desk.defaults.set({{"moss.v1", 120.5},
                       {"moss.care", "wet"},
                       {"house.daisies", 4},
                       {"house.barrel", "full"},
                       {"house.jar", 3},
                       {"house.leaves", 0.25},
                       {"house.seeds", "tomato"},
                       {"house.mail", json::array({{{"project", "p"}, {"text", "hi"}, {"at", 5.0}, {"read", false}}})},
                       {"nursery.side", 0}});
    auto app = desk.launch();
    World& w = app->world;
    EXPECT_EQ(w.mossMinutes, 120.5);
    EXPECT_EQ(w.mossCare, 1.0);
    EXPECT_EQ(w.houseDaisies, 4);
    EXPECT_EQ(w.rainBarrel, World(1).rainBarrel);
    EXPECT_EQ(w.fireflyJar, 3);
    EXPECT_EQ(w.porchLeaves, 0.25);
    EXPECT_EQ(w.seedTin.back(), PatchPlot::Crop::tomato);
    ASSERT_EQ(w.mailbox.size(), 1u);
    EXPECT_EQ(w.mailbox[0].text, "hi");
    EXPECT_EQ(w.nurserySide(), 1);

    Desk left;
    left.defaults.set("nursery.side", -1);
    EXPECT_EQ(left.launch()->world.nurserySide(), -1);

    // Values the model keeps in a range are brought into it.
    Desk wild;
    wild.defaults.set({{"moss.v1", 1e9}, {"moss.care", -2}, {"house.pantry", 99}, {"house.jar", -1}});
    const auto clamped = wild.launch();
    EXPECT_EQ(clamped->world.mossMinutes, World::mossMax);
    EXPECT_EQ(clamped->world.mossCare, 0);
    EXPECT_EQ(clamped->world.pantry, World::pantryMax);
    EXPECT_EQ(clamped->world.fireflyJar, 0);
}

TEST(Launch, StoredValuesOutsideTheirRangesAreBroughtIntoThem)
{
    const auto flagWithTint = [](std::int64_t tint) {
        return json::array({{{"windowID", 4}, {"offset", 0.5}, {"day", 3}, {"tint", tint}}});
    };
    struct Case {
        const char* key;
        json stored;
        std::function<double(const World&)> restored;
        double expected;
    };
    const auto leaves = [](const World& w) { return w.porchLeaves; };
    const auto snow = [](const World& w) { return w.roofSnow; };
    const auto daisies = [](const World& w) { return static_cast<double>(w.houseDaisies); };
    const auto tint = [](const World& w) { return w.winFlags.empty() ? -99.0 : static_cast<double>(w.winFlags[0].tint); };
    const Case cases[] = {
        {"house.leaves", 2.5, leaves, 1},
        {"house.leaves", -0.5, leaves, 0},
        {"house.leaves", 0.4, leaves, 0.4},
        {"house.snow", 7, snow, 1},
        {"house.snow", -1e300, snow, 0},
        {"house.snow", 1, snow, 1},
        {"house.daisies", 40, daisies, 6},
        {"house.daisies", -3, daisies, 0},
        {"house.daisies", 4, daisies, 4},
        {"winFlags.v1", flagWithTint(9), tint, 4},
        {"winFlags.v1", flagWithTint(-2), tint, 0},
        {"winFlags.v1", flagWithTint(3), tint, 3},
        {"moss.v1", -5, [](const World& w) { return w.mossMinutes; }, 0},
        {"moss.care", 3, [](const World& w) { return w.mossCare; }, 1},
    };
    for (const Case& k : cases) {
        Desk desk;
        desk.defaults.set(k.key, k.stored);
        auto app = desk.launch();
        EXPECT_EQ(k.restored(app->world), k.expected) << k.key << " " << k.stored.dump();
        EXPECT_TRUE(desk.logLines.empty()) << k.key << " " << k.stored.dump();
    }
}

TEST(Launch, AMossValueOfTheWrongTypeIsKeptAsideBeforeTheNextSave)
{
    struct Case {
        std::string key;
        json stored;
        double restored;  // the default
    };
    const Case cases[] = {
        {"moss.v1", "120", 45},
        {"moss.v1", json{{"minutes", 120}}, 45},
        {"moss.v1", json::array({120}), 45},
        {"moss.care", true, 1},
        {"moss.care", "wet", 1},
        {"moss.care", json::object(), 1},
    };
    for (const Case& k : cases) {
        Desk desk;
        desk.defaults.set(k.key, k.stored);
        auto app = desk.launch();
        const double restored = k.key == "moss.v1" ? app->world.mossMinutes : app->world.mossCare;
        EXPECT_EQ(restored, k.restored) << k.key << " " << k.stored.dump();
        ASSERT_TRUE(desk.defaults.contains(k.key + ".bad")) << k.key << " " << k.stored.dump();
        EXPECT_EQ(*desk.defaults.find(k.key + ".bad"), k.stored);
        EXPECT_EQ(desk.logLines, std::vector<std::string>{"Tuftkins: stored " + k.key +
                                                          " could not be read; kept it as " + k.key + ".bad"});
        app->saveMoss();
        EXPECT_EQ(desk.defaults.number(k.key), k.restored);
        EXPECT_EQ(*desk.defaults.find(k.key + ".bad"), k.stored);  // the save did not touch it
    }
}

TEST(Launch, AGroveOfTheWrongShapeIsKeptAsideBeforeAFreshOneIsSaved)
{
    Desk desk;
    const json stored = {{"tasks", "3"}, {"plants", json::array()}};
    desk.defaults.set("grove.v1", stored);
    auto app = desk.launch();
    EXPECT_EQ(app->world.grove->tasks, 0);  // a fresh grove, with its first plot open
    EXPECT_EQ(app->world.grove->plants.size(), 1u);
    EXPECT_EQ(*desk.defaults.find("grove.v1.bad"), stored);
    EXPECT_EQ(desk.logLines,
              std::vector<std::string>{"Tuftkins: stored grove.v1 could not be read; kept it as grove.v1.bad"});
    app->saveGrove();
    EXPECT_EQ(Records::decodeGrove(*desk.defaults.find("grove.v1")), *app->world.grove);
    EXPECT_EQ(*desk.defaults.find("grove.v1.bad"), stored);
}

TEST(Launch, AFedGroveComesBackAfterARestart)
{
    Desk desk;
    auto app = desk.launch();
    const ControlReply fed = app->control.handleControl("POST", "grove/feed", {{"tasks", "12"}});
    EXPECT_EQ(fed, (ControlReply{200, R"({"ok":true,"tasks":12})"}));
    const Grove before = *app->world.grove;
    ASSERT_EQ(before.plants.size(), 3u);
    app.reset();

    auto again = desk.launch();
    EXPECT_EQ(again->world.grove->tasks, 12);
    EXPECT_EQ(again->world.grove->plants, before.plants);
    EXPECT_FALSE(desk.defaults.contains("grove.v1.bad"));
}

TEST(Launch, ABadBonsaiBookAndMailboxAreKeptAsideToo)
{
    Desk desk;
    const json book = {{"trees", json::array({{{"project", "p"}, {"seed", 1}, {"species", "oak"}}})}};
    desk.defaults.set({{"bonsai.v1", book}, {"house.mail", json::array({{{"project", 1}}})}});
    auto app = desk.launch();
    EXPECT_TRUE(app->world.bonsaiBook.trees.empty());
    EXPECT_TRUE(app->world.mailbox.empty());
    EXPECT_EQ(*desk.defaults.find("bonsai.v1.bad"), book);
    EXPECT_TRUE(desk.defaults.contains("house.mail.bad"));
    EXPECT_EQ(desk.logLines.size(), 2u);
}

TEST(Launch, TheTroupesDayTogetherIsStoredAtOnce)
{
    Desk desk;
    AppServices services;
    services.bonds = std::make_unique<BondStore>(desk.defaults, [] { return std::string("2026-03-01"); });
    auto app = desk.launch(std::move(services));
    // Before any periodic save: a quit without its own save keeps the day.
    const json* stored = desk.defaults.find(StoredKeys::bonds);
    ASSERT_NE(stored, nullptr);
    ASSERT_FALSE(app->world.creatures.empty());
    for (const auto& c : app->world.creatures) {
        SCOPED_TRACE(c->species.id);
        ASSERT_TRUE(stored->contains(c->species.id));
        EXPECT_EQ((*stored)[c->species.id]["days"], 1);
        EXPECT_EQ((*stored)[c->species.id]["lastDay"], "2026-03-01");
    }
}

TEST(Launch, WithoutSpeciesNothingStarts)
{
    Desk desk;
    desk.loaded.clear();
    auto app = desk.make();
    EXPECT_EQ(app->applicationDidFinishLaunching(), AppDelegate::Launched::noSpecies);
    EXPECT_FALSE(app->overlay);
    EXPECT_TRUE(desk.timer.intervals.empty());
    app->applicationWillTerminate();
    EXPECT_FALSE(desk.defaults.contains("roster"));
    const auto [message, informative] = AppDelegate::noSpeciesAlert();
    EXPECT_EQ(message, "No Tuftkin sprites found");
    EXPECT_EQ(informative.rfind("Expected sprite sheets in the app's Species folder or ", 0), 0u);
    EXPECT_EQ(informative.back(), '.');
}

TEST(Roster, AFamilyComesOutOnceAndJoinsTheRoster)
{
    Desk desk;
    desk.loaded.at("mossling").info.family = "moss";
    desk.loaded.at("dandelet").info.family = "moss";
    desk.arguments = {"--spawn", "dandelet"};
    auto app = desk.launch();
    EXPECT_EQ(app->control.handleControl("POST", "family", {{"name", "moss"}}),
              (ControlReply{200, R"({"ok":true,"added":1})"}));
    EXPECT_EQ(rosterOf(app->world), (std::vector<std::string>{"dandelet", "mossling"}));
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"dandelet", "mossling"}));
    EXPECT_EQ(app->control.handleControl("POST", "family", {{"name", "moss"}}).body, R"({"ok":true,"added":0})");
}

TEST(Roster, EveryoneSentHomeWavesAndIsGoneAMomentLater)
{
    Desk desk;
    auto app = desk.launch();
    ASSERT_EQ(app->world.creatures.size(), 3u);
    EXPECT_EQ(app->control.handleControl("POST", "home", {}).body, R"({"ok":true,"sent":3})");
    desk.clocks.advance(1);
    app->tick();
    EXPECT_EQ(app->world.creatures.size(), 3u);  // still waving
    desk.clocks.advance(1);
    app->tick();
    EXPECT_TRUE(app->world.creatures.empty());
    EXPECT_EQ(*desk.defaults.find("roster"), json::array());
    EXPECT_EQ(app->control.handleControl("POST", "home", {}).body, R"({"ok":true,"sent":0})");
}

TEST(Roster, AWishOnAStarIsKeptForTheGroveUpToThree)
{
    Desk desk;
    auto app = desk.launch();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(app->control.handleControl("POST", "wish", {}).status, 200);
    EXPECT_EQ(app->world.wishes, 3);
}

TEST(Roster, TheStoredRosterComesBackLessTheCreaturesAwayByCount)
{
    Desk desk;
    desk.defaults.set({{"roster", json{"kindlet", "kindlet", "flurrie"}},
                       {"phonelink.onPhone", json{"kindlet"}},
                       {"bridge.away", json{"nobody"}}});
    auto app = desk.launch();
    EXPECT_EQ(rosterOf(app->world), (std::vector<std::string>{"kindlet", "flurrie"}));
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"kindlet", "flurrie"}));
}

TEST(Roster, SpawnReplacesTheStoredRosterAndGuestsAreNeverStored)
{
    Desk desk;
    desk.defaults.set("roster", json{"dandelet"});
    desk.arguments = {"--spawn", "mossling,,kindlet"};
    auto app = desk.launch();
    EXPECT_EQ(rosterOf(app->world), (std::vector<std::string>{"mossling", "kindlet"}));
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"mossling", "kindlet"}));

    app->guests[app->world.creatures[0]->id] = "friend";
    app->saveRoster();
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"kindlet"}));
}

// A pack on a disk not mounted yet costs its creature one start, not for good.
TEST(Roster, ASpeciesWhosePackIsMissingWaitsInTheRosterAndComesOutWhenItIsBack)
{
    Desk desk;
    desk.defaults.set("roster", json{"kindlet", "glimmer", "flurrie"});
    {
        auto app = desk.launch();
        EXPECT_EQ(rosterOf(app->world), (std::vector<std::string>{"kindlet", "flurrie"}));
        EXPECT_EQ(*desk.defaults.find("roster"), (json{"kindlet", "glimmer", "flurrie"}));
        app->addCreature("dandelet");
        EXPECT_EQ(*desk.defaults.find("roster"), (json{"kindlet", "glimmer", "flurrie", "dandelet"}));
        app->applicationWillTerminate();
    }
    EXPECT_EQ(desk.logLines, (std::vector<std::string>{"Tuftkins: no species pack for glimmer at this start; kept in "
                                                       "the roster, they come out when their pack is back"}));
    desk.logLines.clear();
    desk.loaded.emplace("glimmer", ShellTest::species("glimmer"));
    auto again = desk.launch();
    EXPECT_EQ(rosterOf(again->world), (std::vector<std::string>{"kindlet", "glimmer", "flurrie", "dandelet"}));
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"kindlet", "glimmer", "flurrie", "dandelet"}));
    EXPECT_TRUE(desk.logLines.empty());
}

// The default troupe keeps the user company while a lone species waits for
// its pack, for this run only: the stored roster stays the lone species.
TEST(Roster, ALoneSpeciesWaitingForItsPackBringsTheDefaultsForThisRunOnly)
{
    Desk desk;
    desk.defaults.set("roster", json{"glimmer"});
    {
        auto app = desk.launch();
        EXPECT_EQ(rosterOf(app->world), (std::vector<std::string>{"kindlet", "flurrie", "dandelet"}));
        EXPECT_EQ(*desk.defaults.find("roster"), (json{"glimmer"}));
        app->applicationWillTerminate();
    }
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"glimmer"}));
    desk.loaded.emplace("glimmer", ShellTest::species("glimmer"));
    auto again = desk.launch();
    EXPECT_EQ(rosterOf(again->world), (std::vector<std::string>{"glimmer"}));
}

// "--spawn" names what it cannot bring out; naming nothing it can, it
// starts nothing and leaves the saved troupe alone.
TEST(Roster, SpawnNamesTheSpeciesItDoesNotKnowAndStartsNothingWithoutOne)
{
    struct Case {
        std::string list;
        AppDelegate::Launched launched;
        std::vector<std::string> out;
        std::string line;  // empty: none
    };
    const std::string known = " (the species here: dandelet, flurrie, kindlet, mossling)";
    const std::vector<Case> cases{
        {"nosuch", AppDelegate::Launched::noSpawnedSpecies, {}, "tuftkins: --spawn: no species called nosuch" + known},
        {"Kindlet,nosuch,Kindlet", AppDelegate::Launched::noSpawnedSpecies, {},
         "tuftkins: --spawn: no species called Kindlet, nosuch" + known},
        {"Kindlet,flurrie", AppDelegate::Launched::running, {"flurrie"},
         "tuftkins: --spawn: no species called Kindlet" + known},
        {"flurrie,kindlet", AppDelegate::Launched::running, {"flurrie", "kindlet"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Desk desk;
        desk.defaults.set("roster", json{"dandelet"});
        desk.arguments = {"--spawn", c.list};
        auto app = desk.make();
        EXPECT_EQ(app->applicationDidFinishLaunching(), c.launched);
        EXPECT_EQ(rosterOf(app->world), c.out);
        EXPECT_EQ(*desk.defaults.find("roster"), c.out.empty() ? json{"dandelet"} : json(c.out));
        EXPECT_EQ(desk.logLines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
        if (c.launched != AppDelegate::Launched::running) {
            EXPECT_FALSE(app->overlay);
            EXPECT_TRUE(desk.timer.intervals.empty());
        }
    }
}

TEST(Roster, AnEntryThatIsNoTextCostsOnlyItselfAndTheStoredListsAreKeptAside)
{
    Desk desk;
    const json roster{"mossling", 3, "kindlet", "dandelet"};
    const json away{"dandelet", false};
    desk.defaults.set({{"roster", roster}, {"bridge.away", away}});
    auto app = desk.launch();
    // Not the three a first start brings out; the one over the bridge stays there.
    EXPECT_EQ(rosterOf(app->world), (std::vector<std::string>{"mossling", "kindlet"}));
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"mossling", "kindlet"}));
    EXPECT_EQ(*desk.defaults.find("roster.bad"), roster);
    EXPECT_EQ(*desk.defaults.find("bridge.away.bad"), away);
    EXPECT_EQ(desk.logLines, (std::vector<std::string>{
                                 "Tuftkins: stored roster had 1 unreadable species id(s); skipped them and kept the "
                                 "stored value as roster.bad",
                                 "Tuftkins: stored bridge.away had 1 unreadable species id(s); skipped them and kept "
                                 "the stored value as bridge.away.bad"}));
}

// The menu reads the stored sessions and creations before the companion
// starts: the first reading keeps a damaged entry aside, so it must say so.
TEST(Roster, TheMenusFirstReadingOfTheSessionsAndCreationsSaysWhatItKeptAside)
{
    Desk desk;
    SessionRecord record;
    record.session = "s1";
    record.project = "tuftkins";
    record.started = 1.7e9;
    record.ended = 1.7e9 + 60;
    json sessions{encodeSessionRecord(record), encodeSessionRecord(record)};
    sessions[1]["helpers"] = "two";
    desk.defaults.set({{"sessions.v1", sessions}, {"creations.v1", {{"2026-03-01", {{"garden", "two"}}}}}});
    auto app = desk.launch();
    desk.logLines.clear();

    app->menuSnapshot();
    ASSERT_EQ(desk.logLines.size(), 2u) << ::testing::PrintToString(desk.logLines);
    EXPECT_NE(desk.logLines[0].find("sessions.v1.bad"), std::string::npos) << desk.logLines[0];
    EXPECT_NE(desk.logLines[1].find("creations.v1.bad"), std::string::npos) << desk.logLines[1];
    EXPECT_EQ(*desk.defaults.find("sessions.v1.bad"), sessions);
}

TEST(Terminate, SavesEveryPeriodicRecord)
{
    Desk desk;
    auto bonds = std::make_unique<CountingBonds>();
    CountingBonds* counted = bonds.get();
    AppServices services;
    services.bonds = std::move(bonds);
    auto app = desk.launch(std::move(services));
    desk.defaults = Defaults();  // forget what launch wrote
    counted->saves = 0;

    app->world.mossMinutes = 77;
    app->world.houseDaisies = 2;
    app->world.grove->tasks = 9;
    app->world.bonsaiBook.trees.push_back(Bonsai{"proj", 3});
    app->world.remove(app->world.creatures.back()->id);
    app->applicationWillTerminate();

    EXPECT_EQ(desk.defaults.number("moss.v1"), 77);
    EXPECT_EQ(desk.defaults.integer("house.daisies"), 2);
    EXPECT_EQ(Records::decodeGrove(*desk.defaults.find("grove.v1"))->tasks, 9);
    EXPECT_EQ(decodeBonsaiBook(*desk.defaults.find("bonsai.v1"))->book.trees.size(), 1u);
    EXPECT_EQ(*desk.defaults.find("roster"), (json{"kindlet", "flurrie"}));
    EXPECT_EQ(counted->saves, 1);
}

TEST(SaveMoss, WritesTheHomeValuesAndSkipsAMailboxJSONCannotHold)
{
    Desk desk;
    auto app = desk.launch();
    app->world.mailbox = {Postcard{"p", "t", 1.5, true}};
    app->world.winFlags = {WinFlag{4, 0.5, 3, 7}};
    app->saveMoss();
    EXPECT_EQ(desk.defaults.find("house.mail")->at(0).at("at"), 1.5);
    EXPECT_EQ(*desk.defaults.find("winFlags.v1"),
              (json::array({{{"windowID", 4}, {"offset", 0.5}, {"day", 3}, {"tint", 7}}})));

    app->world.mailbox[0].at = std::numeric_limits<double>::quiet_NaN();
    app->world.mossMinutes = 50;
    app->saveMoss();
    EXPECT_EQ(desk.defaults.find("house.mail")->at(0).at("at"), 1.5);  // the stored mail stays
    EXPECT_EQ(desk.defaults.number("moss.v1"), 50);
}

TEST(Settings, SoundsNeedTheirSettingAndEpicEventsAreOnUnlessSwitchedOff)
{
    Desk desk;
    auto app = desk.launch();
    EXPECT_FALSE(app->soundsAllowed());
    desk.defaults.set("sounds.enabled", true);
    EXPECT_TRUE(app->soundsAllowed());
    app->paused = true;
    EXPECT_FALSE(app->soundsAllowed());

    EXPECT_TRUE(app->epicEvents());
    desk.defaults.set("events.epic", "no");
    EXPECT_TRUE(app->epicEvents());
    desk.defaults.set("events.epic", false);
    EXPECT_FALSE(app->epicEvents());
}

TEST(RecordHome, CountsTheFourKindsOfHomeEvents)
{
    Desk desk;
    auto log = std::make_unique<RecordingDayLog>();
    RecordingDayLog* days = log.get();
    AppServices services;
    services.dayLog = std::move(log);
    auto app = desk.launch(std::move(services));
    app->recordHome({HomeEvent::Harvested{Vec2{}, 1, "carrot"}, HomeEvent::Nudged{Vec2{}},
                     HomeEvent::Harvested{Vec2{}, 2, "peas"}});
    EXPECT_EQ(days->updates, 1);
    EXPECT_EQ(days->today.harvests, 2);
    EXPECT_EQ(days->today.birds, 0);
    app->recordHome({HomeEvent::Nudged{Vec2{}}});
    EXPECT_EQ(days->updates, 1);
}

TEST(RecordHome, OneSupperStoresAllFourHomeCounts)
{
    Desk desk;
    AppServices services;
    services.dayLog = std::make_unique<DayLog>(desk.defaults, [&desk] { return desk.clocks.wall(); }, nullptr);
    auto app = desk.launch(std::move(services));
    app->recordHome({HomeEvent::Supper{Vec2{}, 1}});
    const nlohmann::json& stored = *desk.defaults.find(StoredKeys::dayLog);
    ASSERT_EQ(stored.size(), 1u);
    const nlohmann::json& day = stored.begin().value();
    EXPECT_EQ(day["suppers"], 1);
    EXPECT_EQ(day["harvests"], 0);
    EXPECT_EQ(day["birds"], 0);
    EXPECT_EQ(day["lanterns"], 0);
}

}  // namespace
