// The delegate's hand-offs: what an ended coding session leaves (a postcard
// while the user is away, a recap card and its bubble when worth it), the
// harvested focus plant's words and the day's numbers.

#include "Shell/ShellFixture.h"

#include "Companion/ClaudeBuddy.h"
#include "Store/StoredKeys.h"
#include "TestWorld.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace ShellTest;
namespace fs = std::filesystem;

namespace {

class HandoffOverlay final : public OverlayController {
public:
    std::vector<std::pair<std::string, double>> bubbles;
    void showBubble(const std::string& text, std::int64_t, double seconds) override
    {
        bubbles.emplace_back(text, seconds);
    }
};

class CountingMenu final : public StatusMenu {
public:
    int rebuilds = 0;
    void rebuildMenu() override { ++rebuilds; }
};


struct HandoffRig {
    int argc = 1;
    char name[8] = "tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> gui;
    fs::path folder;
    Desk desk;
    HandoffOverlay* overlay = nullptr;
    CountingMenu* menu = nullptr;
    std::unique_ptr<AppDelegate> app;

    // `stored` writes what earlier launches left in the settings.
    explicit HandoffRig(const std::function<void(Desk&)>& stored = nullptr)
    {
        if (stored)
            stored(desk);
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            gui = std::make_unique<QGuiApplication>(argc, argv);
        }
        std::string pattern = (fs::temp_directory_path() / "handoff-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        AppServices s;
        s.makeOverlay = [this](World&, const SpriteLibrary::SpeciesByID&) {
            auto o = std::make_unique<HandoffOverlay>();
            overlay = o.get();
            return o;
        };
        auto m = std::make_unique<CountingMenu>();
        menu = m.get();
        s.menu = std::move(m);
        AppHost host = desk.host();
        host.recapFolder = [this] { return folder; };
        app = std::make_unique<AppDelegate>(host, std::move(s));
        app->setTimer(&desk.timer);
        app->applicationDidFinishLaunching();
    }
    ~HandoffRig() { fs::remove_all(folder); }

    static SessionRecord session(std::int64_t edits)
    {
        SessionRecord r;
        r.session = "s";
        r.project = "tuftproj";
        r.started = 1'800'000'000;
        r.ended = r.started + 600;
        for (std::int64_t i = 0; i < edits; ++i)
            r.minute(i % 10).edits += 1;
        if (edits == 0)
            r.minute(0).tools = 2;
        return r;
    }
    std::size_t cards() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})); }
};

const std::string savedBubble = "tuftproj: session recap saved (Pictures › Tuftkins › Sessions)";

TEST(SessionHandoff, ASessionEndingWhileTheUserIsAwayLeavesAPostcard)
{
    HandoffRig rig;
    rig.desk.input.idle = 5;  // typing
    const auto mail = rig.app->world.mailbox.size();
    rig.app->sessionEnded(HandoffRig::session(3), std::nullopt);
    EXPECT_EQ(rig.app->world.mailbox.size(), mail);

    rig.desk.input.idle = 121;
    rig.app->sessionEnded(HandoffRig::session(3), std::nullopt);
    ASSERT_EQ(rig.app->world.mailbox.size(), mail + 1);
    EXPECT_EQ(rig.app->world.mailbox.back().text, "10 min · 3 edits");
    EXPECT_EQ(rig.app->world.mailbox.back().project, "tuftproj");
}

// Drawing the card needs the GUI application: these run in a process of their own.
TEST(SessionHandoffPictures, TenEditsMakeARecapCardAndSayItNineDoNot)
{
    HandoffRig rig;
    rig.app->sessionEnded(HandoffRig::session(9), std::nullopt);
    EXPECT_EQ(rig.cards(), 0u);
    EXPECT_TRUE(rig.overlay->bubbles.empty());

    const int rebuilds = rig.menu->rebuilds;
    rig.app->sessionEnded(HandoffRig::session(10), std::nullopt);
    EXPECT_EQ(rig.cards(), 1u);
    ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
    EXPECT_EQ(rig.overlay->bubbles[0], (std::pair<std::string, double>{savedBubble, 8}));
    EXPECT_EQ(rig.menu->rebuilds, rebuilds + 1);
}

TEST(SessionHandoffPictures, TheCompanionsEndedSessionsReachTheDelegate)
{
    HandoffRig rig;
    rig.app->world.creatures.clear();
    addIdleCreature(rig.app->world, 5, {300, 0})->groundOwner = -1;
    auto& buddy = rig.app->control.ensureBuddy();
    buddy.handle({{"event", "start"}, {"session", "s1"}, {"project", "tuftproj"}});
    for (int i = 0; i < 10; ++i)
        buddy.handle({{"event", "tool"}, {"session", "s1"}, {"tool", "Edit"}});
    // Quitting ends the session: it is logged and recapped, not lost.
    rig.app->applicationWillTerminate();
    EXPECT_TRUE(buddy.sessions().empty());
    EXPECT_EQ(rig.cards(), 1u);
    EXPECT_TRUE(buddy.sessionLog().last("tuftproj"));
}

TEST(SessionHandoff, PlantWordsByStage)
{
    const struct {
        std::int64_t stage;
        std::string text;
    } cases[] = {
        {4, "Your tulip bloomed! 🌼"},
        {3, "Your tulip is growing! 🌿"},
        {2, "Your tulip is growing! 🌿"},
        {1, "A little tulip sprout. Every session counts 🌱"},
        {0, "A little tulip sprout. Every session counts 🌱"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppDelegate::plantFinishedText("tulip", c.stage), c.text);
}

TEST(SessionHandoff, DayStatsRoundFocusMinutesAndUseNicknames)
{
    HandoffRig rig;
    const std::string today = rig.app->todayKey();
    rig.app->focusLog.record(12.49, today);
    const CompanionText::Day day = rig.app->dayStats();
    EXPECT_EQ(day.focusMinutes, 12);
    EXPECT_EQ(day.streak, 1);
    rig.app->focusLog.record(0.01, today);
    EXPECT_EQ(rig.app->dayStats().focusMinutes, 13);
    EXPECT_EQ(day.seedsTotal, 19);
    EXPECT_FALSE(day.userName);

    rig.app->world.creatures.clear();
    rig.app->addCreature("kindlet");
    rig.app->addCreature("kindlet");
    rig.app->addCreature("flurrie");
    rig.desk.defaults.set("nick.kindlet", "Pip");
    EXPECT_EQ(rig.app->dayStats().tuftkinsOut, (std::vector<std::string>{"Pip", "Pip", "flurrie"}));
}

// The companion starts with the first hook event of a launch; what it logged
// in earlier launches counts from the start.
TEST(SessionHandoff, AfterARestartTheDaysCreationsAndTheLastSessionCountBeforeAnyHookEvent)
{
    HandoffRig rig([](Desk& desk) {
        const double wall = desk.clocks.wall();
        const std::string today = CreationLog::dayKey(wall, desk.clocks.utcOffset(wall));
        desk.defaults.set(StoredKeys::creations,
                          nlohmann::json{{today, {{"garden", 3}}}, {"2000-01-01", {{"garden", 5}}}});
        SessionRecord older = HandoffRig::session(3);
        older.project = "older";
        const SessionRecord latest = HandoffRig::session(12);
        desk.defaults.set(StoredKeys::sessions,
                          nlohmann::json::array({encodeSessionRecord(older), encodeSessionRecord(latest)}));
    });
    ASSERT_EQ(rig.app->control.buddy(), nullptr);
    EXPECT_EQ(rig.app->dayStats().claudeToday, 3);
    EXPECT_EQ(rig.app->menuSnapshot().lastSessionProject, "tuftproj");

    // Once the companion runs, its own logs count.
    rig.app->control.handleControl("POST", "claude", {{"event", "context"}, {"pct", "10"}});
    ASSERT_NE(rig.app->control.buddy(), nullptr);
    rig.app->control.buddy()->creationLog().add(Craft::garden);
    EXPECT_EQ(rig.app->dayStats().claudeToday, 4);
    EXPECT_EQ(rig.app->menuSnapshot().lastSessionProject, "tuftproj");
}

TEST(SessionHandoff, WithNothingStoredThereIsNoRecapToOffer)
{
    HandoffRig rig;
    EXPECT_EQ(rig.app->dayStats().claudeToday, 0);
    EXPECT_EQ(rig.app->menuSnapshot().lastSessionProject, std::nullopt);
}

}  // namespace

namespace {

TEST(CompanionWiring, OnlyAChangeOfTheNetworkIsASignal)
{
    HandoffRig rig;
    rig.app->schedule(2);
    rig.app->networkChanged(true);  // the first report only records the state
    EXPECT_EQ(rig.app->currentRate, 2);
    rig.app->networkChanged(true);
    EXPECT_EQ(rig.app->currentRate, 2);
    rig.app->networkChanged(false);
    EXPECT_EQ(rig.app->currentRate, 60);
    EXPECT_EQ(rig.app->online, std::optional<bool>(false));
}

TEST(CompanionWiring, FocusDemoIsFifteenSecondsOfFocusThenFifteenOfBreak)
{
    Desk desk;
    desk.arguments = {"tuftkins", "--focus-demo"};
    auto app = desk.launch();
    EXPECT_TRUE(app->focus.inFocusPeriod());
    EXPECT_TRUE(app->world.focusMode());
    const auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1) {
            desk.clocks.advance(1);
            app->tick();
        }
    };
    run(14);
    EXPECT_TRUE(app->focus.inFocusPeriod());
    run(2);
    EXPECT_EQ(app->focus.phase(), FocusTimer::Phase::rest);
    run(15);
    EXPECT_EQ(app->focus.phase(), FocusTimer::Phase::idle);
}

class PageLinks final : public Links {
public:
    std::map<std::string, std::function<std::string()>> pages() override
    {
        return {{"/pair", [] { return std::string("pairing"); }},
                {"/link", [] { return std::string("invitation"); }},
                {"/terrarium", [] { return std::string("tablet"); }}};
    }
};

TEST(CompanionWiring, TheLocalPagesAreTheLinksPagesTheChatTheJournalAndTheScrapbook)
{
    Desk desk;
    AppServices s;
    s.links = std::make_unique<PageLinks>();
    auto app = desk.launch(std::move(s));
    auto pages = app->localPages();
    std::vector<std::string> paths;
    for (const auto& [path, page] : pages)
        paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/chat", "/journal", "/link", "/pair", "/scrapbook", "/terrarium"}));
    EXPECT_EQ(pages["/pair"](), "pairing");
    // The journal and scrapbook measure text, which needs a GUI application
    // these tests do not make; their own tests cover what they show.
    EXPECT_NE(pages["/chat"]().find("<title>Chat with your Tuftkins</title>"), std::string::npos);
}

class CountingIcons final : public DesktopIcons {
public:
    int refreshes = 0;
    void refresh() override { ++refreshes; }
};

TEST(CompanionWiring, TheDockAndTheDesktopIconsAreHeardFromLaunchOn)
{
    Desk desk;
    AppServices s;
    auto icons = std::make_unique<CountingIcons>();
    CountingIcons* desktop = icons.get();
    s.icons = std::move(icons);
    auto m = std::make_unique<CountingMenu>();
    CountingMenu* menu = m.get();
    s.menu = std::move(m);
    auto app = desk.launch(std::move(s));
    // The desktop's icons are read at launch, not first after fifteen seconds.
    EXPECT_EQ(desktop->refreshes, 1);
    ASSERT_TRUE(desktop->onChange);
    const int rebuilds = menu->rebuilds;
    desktop->onChange();
    EXPECT_EQ(menu->rebuilds, rebuilds + 1);

    ASSERT_TRUE(app->services.dock->onChange);
    DockIcon finder;
    finder.app = "Files";
    app->services.dock->onChange({finder});
    ASSERT_EQ(app->world.dockIcons.size(), 1u);
    EXPECT_EQ(app->world.dockIcons[0].app, "Files");
}

}  // namespace
