// The demo showcase: which window it plays beside, the region it reports,
// its script's timetable, and that the user's grove, trees and work clock
// come back, with the user's own records stored while it runs.

#include "Engine/World.h"
#include "Shell/ShellFixture.h"
#include "Showcase/Showcase.h"
#include "Store/Records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace ShellTest;

namespace {

ScreenInfo screenAt(double x, double y, double w, double h)
{
    ScreenInfo s;
    s.frame = {x, y, w, h};
    s.visible = s.frame;
    return s;
}

WindowInfo windowAt(std::int64_t id, double x, double y, double w, double h)
{
    WindowInfo window;
    window.id = id;
    window.frame = {x, y, w, h};
    return window;
}

// A window of `w` × `h` with its top `above` below the 900-point screen's top.
WindowInfo roomy(std::int64_t id, double above = 140, double left = 60, double w = 420, double h = 200)
{
    return windowAt(id, left, 900 - above - h, w, h);
}

struct HookRecord {
    double at;
    ControlQuery hook;
};

// A showcase over a bare world with fake windows, screens and clocks; the
// test runs its timer by hand.
struct DemoRig {
    World world{9};
    std::vector<WindowInfo> windows{roomy(7, 200, 300, 600, 400)};
    std::vector<ScreenInfo> screens{screenAt(0, 0, 1440, 900)};
    std::map<std::int32_t, std::int64_t> terminals;
    double media = 500;
    double wall = 1.75e9;
    std::vector<HookRecord> hooks;
    int finished = 0;
    Showcase showcase{ShowcaseHost{
        world,
        [this](const ControlQuery& hook) { hooks.push_back({media - 500, hook}); },
        [this] { return windows; },
        [this] { return screens; },
        [this](std::int32_t pid) -> std::optional<std::int64_t> {
            const auto found = terminals.find(pid);
            return found == terminals.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
        },
        [this] { return wall; },
        [this] { return media; },
        nullptr,
        [](const World& w) { return Records::encodeGrove(*w.grove); },
        [](World& w, const nlohmann::json& stored) {
            auto grove = Records::decodeGrove(stored);
            if (grove)
                w.loadGrove(std::make_shared<Grove>(std::move(*grove)));
            return grove.has_value();
        }}};

    DemoRig()
    {
        showcase.onFinish = [this] { ++finished; };
    }

    // Runs the timer every 0.1 s up to `seconds` after the start.
    void runUntil(double seconds)
    {
        while (media - 500 < seconds - 1e-9) {
            media = std::round((media + 0.1) * 10) / 10;
            showcase.tick();
        }
    }

    std::vector<std::pair<double, std::string>> tools() const
    {
        std::vector<std::pair<double, std::string>> list;
        for (const HookRecord& r : hooks)
            if (r.hook.count("tool"))
                list.emplace_back(r.at, r.hook.at("event") + ":" + r.hook.at("tool"));
        return list;
    }
};

}  // namespace

TEST(Showcase, AWindowFitsWithRoomAboveAndBesideItOnTheScreenUnderItsCentre)
{
    const std::vector<ScreenInfo> screens{screenAt(0, 0, 1440, 900)};
    struct Case {
        const char* what;
        WindowInfo window;
        bool fits;
    };
    const std::vector<Case> cases{
        {"the smallest that fits", roomy(1), true},
        {"one point too narrow", roomy(1, 140, 60, 419), false},
        {"one point too low", roomy(1, 140, 60, 420, 199), false},
        {"139 points above", roomy(1, 139), false},
        {"59 points to the left", roomy(1, 140, 59), false},
        {"59 points to the right", roomy(1, 140, 1440 - 59 - 420), false},
        {"60 points to the right", roomy(1, 140, 1440 - 60 - 420), true},
        {"centre off every screen", windowAt(1, 1300, 300, 420, 200), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Showcase::stage({c.window}, screens, std::nullopt).has_value(), c.fits) << c.what;

    // The screen under the centre decides; another screen with room is not tried.
    const std::vector<ScreenInfo> two{screenAt(0, 0, 1440, 900), screenAt(1440, 0, 1440, 2000)};
    EXPECT_FALSE(Showcase::stage({windowAt(1, 1200, 650, 420, 200)}, two, std::nullopt));
}

TEST(Showcase, TheProcesssWindowWinsWhenItFitsElseTheFrontMostThatFits)
{
    const std::vector<ScreenInfo> screens{screenAt(0, 0, 1440, 900)};
    const std::vector<WindowInfo> windows{windowAt(1, 0, 0, 100, 100), roomy(2), roomy(3), roomy(4, 100)};
    EXPECT_EQ(Showcase::stage(windows, screens, std::nullopt)->id, 2);
    EXPECT_EQ(Showcase::stage(windows, screens, 3)->id, 3);
    EXPECT_EQ(Showcase::stage(windows, screens, 4)->id, 2);   // no room above it
    EXPECT_EQ(Showcase::stage(windows, screens, 99)->id, 2);  // not on screen
    EXPECT_FALSE(Showcase::stage({windowAt(1, 0, 0, 100, 100)}, screens, std::nullopt));

    DemoRig rig;
    rig.windows = {roomy(2), roomy(3)};
    rig.terminals[4242] = 3;
    ASSERT_TRUE(rig.showcase.start(42, 4242));
    rig.runUntil(0.1);
    ASSERT_FALSE(rig.hooks.empty());
    EXPECT_EQ(rig.hooks.front().hook.at("window"), "3");
}

TEST(Showcase, TheRegionIsTheStagesNeighbourhoodClippedToTheMainScreen)
{
    {
        DemoRig rig;  // window (300, 300, 600, 400): its top 200 below the screen's top
        EXPECT_EQ(rig.showcase.start(42, std::nullopt), (Rect{190, 0, 820, 560}));
    }
    {
        DemoRig rig;
        rig.windows = {windowAt(7, 300, 100, 600, 300)};  // top at 400, 500 below the screen's top
        EXPECT_EQ(rig.showcase.start(42, std::nullopt), (Rect{190, 180, 820, 620}));
    }
    {
        // On a second screen beside the main one: the region lies off the
        // main screen, so nothing comes back, though the demo runs.
        DemoRig rig;
        rig.screens.push_back(screenAt(1440, 0, 1440, 900));
        rig.windows = {windowAt(7, 1800, 300, 600, 400)};
        EXPECT_FALSE(rig.showcase.start(42, std::nullopt));
        EXPECT_TRUE(rig.showcase.running());
    }
    {
        // Overlapping the main screen's right edge: cut there.
        DemoRig rig;
        rig.screens.push_back(screenAt(1440, 0, 1440, 900));
        rig.windows = {windowAt(7, 1500, 300, 600, 400)};
        EXPECT_EQ(rig.showcase.start(42, std::nullopt), (Rect{1390, 0, 50, 560}));
    }
}

TEST(Showcase, ASecondStartGivesNothingAndLeavesTheRunningDemo)
{
    DemoRig rig;
    ASSERT_TRUE(rig.showcase.start(42, std::nullopt));
    const std::string session = rig.showcase.session();
    const auto pending = rig.showcase.pendingTimes();
    rig.wall += 5;
    EXPECT_FALSE(rig.showcase.start(60, std::nullopt));
    EXPECT_EQ(rig.showcase.session(), session);
    EXPECT_EQ(rig.showcase.pendingTimes(), pending);
    EXPECT_EQ(rig.world.workClockScale, 70);
}

TEST(Showcase, TheScriptRunsOnItsTimetableInTheOrderItWasScheduled)
{
    DemoRig rig;
    ASSERT_TRUE(rig.showcase.start(42, std::nullopt));
    EXPECT_EQ(rig.showcase.session(), "showcase-1750000000");
    rig.runUntil(42);
    EXPECT_FALSE(rig.showcase.running());
    EXPECT_EQ(rig.finished, 1);

    const auto tools = rig.tools();
    std::vector<double> reads;
    for (const auto& [at, name] : tools)
        if (name == "tool:Read")
            reads.push_back(at);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_NEAR(reads[0], 8.0, 1e-6);
    EXPECT_NEAR(reads[1], 12.5, 1e-6);
    EXPECT_NEAR(reads[2], 17.0, 1e-6);
    // At 17 s the Read was scheduled before the TodoWrite and runs first.
    const auto read17 = std::find(tools.begin(), tools.end(), std::pair{17.0, std::string("tool:Read")});
    const auto todo = std::find_if(tools.begin(), tools.end(), [](const auto& t) { return t.second == "tool:TodoWrite"; });
    ASSERT_NE(todo, tools.end());
    EXPECT_LT(read17 - tools.begin(), todo - tools.begin());

    // Every hook carries the base entries; "end" comes at 35 s for 42.
    for (const HookRecord& r : rig.hooks) {
        EXPECT_EQ(r.hook.at("session"), "showcase-1750000000");
        EXPECT_EQ(r.hook.at("project"), "Tuftkins");
        EXPECT_EQ(r.hook.at("window"), "7");
    }
    ASSERT_FALSE(rig.hooks.empty());
    EXPECT_EQ(rig.hooks.front().hook.at("event"), "start");
    EXPECT_EQ(rig.hooks.back().hook.at("event"), "end");
    EXPECT_NEAR(rig.hooks.back().at, 35, 1e-6);
    const auto failed = std::find_if(rig.hooks.begin(), rig.hooks.end(), [](const HookRecord& r) {
        return r.hook.at("event") == "toolfail" && r.hook.count("kind");
    });
    ASSERT_NE(failed, rig.hooks.end());
    EXPECT_EQ(failed->hook.at("kind"), "test");
    EXPECT_EQ(failed->hook.at("tool"), "Bash");
}

TEST(Showcase, TheEndComesSevenSecondsBeforeTheFinishButNeverBefore35)
{
    for (const auto& [length, end] : std::vector<std::pair<double, double>>{{42, 35}, {120, 113}, {36, 35}}) {
        DemoRig rig;
        ASSERT_TRUE(rig.showcase.start(length, std::nullopt));
        const auto times = rig.showcase.pendingTimes();
        ASSERT_GE(times.size(), 2u);
        EXPECT_EQ(times[times.size() - 2], end) << length;
        EXPECT_EQ(times.back(), length) << length;
    }
    // With 20 s the finish comes first and empties the script: nothing of
    // the demo runs after 20 s, the last Edit and the end included.
    DemoRig rig;
    ASSERT_TRUE(rig.showcase.start(20, std::nullopt));
    rig.runUntil(60);
    EXPECT_FALSE(rig.showcase.running());
    ASSERT_FALSE(rig.hooks.empty());
    for (const HookRecord& r : rig.hooks)
        EXPECT_LE(r.at, 20 + 1e-6) << r.hook.at("event");
    EXPECT_EQ(rig.hooks.back().hook.at("tool"), "Edit");
    EXPECT_NEAR(rig.hooks.back().at, 20, 1e-6);

    // Even when one late tick covers them both, nothing runs after the finish.
    DemoRig late;
    ASSERT_TRUE(late.showcase.start(20, std::nullopt));
    late.media += 40;
    late.showcase.tick();
    EXPECT_FALSE(late.showcase.running());
    for (const HookRecord& r : late.hooks)
        EXPECT_NE(r.hook.at("event"), "end");
    EXPECT_EQ(late.hooks.back().hook.at("tool"), "TodoWrite");  // the last one due by 20 s in script order
}

TEST(Showcase, TheUsersGroveTreesAndWorkClockComeBackAtTheEnd)
{
    DemoRig rig;
    rig.world.grove->tasks = 7;
    rig.world.grove->plants.push_back(GrovePlant{GroveKind::bouncecap, 0.4, 3, 2, -1, false});
    rig.world.loadGrove(std::make_shared<Grove>(*rig.world.grove));  // as it stands after a launch
    Bonsai mine = Bonsai::planted("Tuftkins", 1.6e9);
    mine.startSession("mine", 1.6e9);
    mine.branches[0].edits = 5;
    mine.endSession();
    rig.world.loadBonsai(BonsaiBook{{mine, Bonsai::planted("other", 1.6e9)}});
    const nlohmann::json groveBefore = Records::encodeGrove(*rig.world.grove);
    const BonsaiBook bookBefore = rig.world.bonsaiBook;

    ASSERT_TRUE(rig.showcase.start(20, std::nullopt));
    EXPECT_EQ(rig.world.workClockScale, 70);
    const auto demoTree = rig.world.bonsaiBook["Tuftkins"];
    ASSERT_TRUE(demoTree);
    EXPECT_EQ(demoTree->edits(), 38 + 27 + 16 + 9);
    EXPECT_EQ(demoTree->blooms(), 6);
    EXPECT_EQ(demoTree->fruit(), 2);
    EXPECT_FALSE(demoTree->currentSession);
    EXPECT_DOUBLE_EQ(demoTree->firstSeen, 1.75e9 - 1'036'800);
    // The demo changes the grove; saving meanwhile stores the user's own.
    rig.world.grove->tasks = 99;
    const auto held = rig.showcase.held();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->grove, groveBefore);
    EXPECT_EQ(held->book, bookBefore);

    rig.runUntil(20);
    EXPECT_FALSE(rig.showcase.running());
    EXPECT_FALSE(rig.showcase.held());
    EXPECT_EQ(rig.world.workClockScale, 1);
    EXPECT_EQ(Records::encodeGrove(*rig.world.grove), groveBefore);
    EXPECT_EQ(rig.world.bonsaiBook["Tuftkins"]->edits(), 5);
    EXPECT_EQ(rig.world.bonsaiBook.trees.size(), 2u);
    EXPECT_EQ(rig.finished, 1);
    rig.showcase.finish();  // not running: nothing more
    EXPECT_EQ(rig.finished, 1);
}

TEST(Showcase, WithoutAHostNothingStarts)
{
    Showcase idle;
    EXPECT_FALSE(idle.start(42, std::nullopt));
    EXPECT_FALSE(idle.running());
    EXPECT_FALSE(idle.held());
}

TEST(ShowcaseInTheApp, SavingDuringTheDemoStoresTheUsersRecordsAndTheEndPutsThemBack)
{
    Desk desk;
    AppServices services;
    auto windows = std::make_unique<StubWindows>();
    windows->windows = {windowAt(7, 300, 300, 600, 400)};
    services.windows = std::move(windows);
    auto app = desk.launch(std::move(services));
    Bonsai mine = Bonsai::planted("Tuftkins", 1.6e9);
    app->world.loadBonsai(BonsaiBook{{mine}});
    app->world.grove->tasks = 4;
    app->saveGrove();
    app->saveBonsai();
    const nlohmann::json storedGrove = desk.defaults.find("grove.v1") ? *desk.defaults.find("grove.v1") : nullptr;
    const nlohmann::json storedBook = *desk.defaults.find("bonsai.v1");

    ASSERT_TRUE(app->control.startDemo(20, std::nullopt));
    EXPECT_TRUE(app->services.showcase->running());
    app->world.grove->tasks = 50;
    app->saveGrove();
    app->saveBonsai();
    app->applicationWillTerminate();
    EXPECT_EQ(*desk.defaults.find("grove.v1"), storedGrove);
    EXPECT_EQ(*desk.defaults.find("bonsai.v1"), storedBook);

    for (int i = 0; i < 210 && app->services.showcase->running(); ++i) {
        desk.clocks.advance(0.1);
        app->services.showcase->tick();
    }
    EXPECT_FALSE(app->services.showcase->running());
    EXPECT_EQ(app->world.workClockScale, 1);
    EXPECT_EQ(app->world.grove->tasks, 4);
    EXPECT_EQ(app->world.bonsaiBook, (BonsaiBook{{mine}}));
}
