#include "ShellFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using nlohmann::json;
using namespace ShellTest;

namespace {

// Writes the name of every consumer call, in order, into one list.
struct CallLog {
    std::vector<std::string> calls;
};

class LoggingFX final : public SpectacleRenderer {
public:
    explicit LoggingFX(CallLog& log) : log_(log) {}
    void handle(const std::vector<GroveEvent>&) override { log_.calls.push_back("grove"); }
    void handle(const std::vector<SpectacleEvent>&) override { log_.calls.push_back("spectacle"); }
    void handle(const std::vector<BuildEvent>&) override { log_.calls.push_back("build"); }
    void handle(const std::vector<TerrainEvent>&) override { log_.calls.push_back("terrain"); }
    void handle(const std::vector<ExpeditionEvent>&) override { log_.calls.push_back("expedition"); }
    void handle(const std::vector<TeamEvent>&) override { log_.calls.push_back("team"); }
    void handle(const std::vector<MossEvent>&) override { log_.calls.push_back("moss"); }
    void handle(const std::vector<SproutEvent>&) override { log_.calls.push_back("sprout"); }
    void handle(const std::vector<GardenEvent>&) override { log_.calls.push_back("garden"); }
    void handle(const std::vector<ClaudePlanEvent>&) override { log_.calls.push_back("plan"); }
    void handle(const std::vector<MerchantEvent>&) override { log_.calls.push_back("merchant"); }
    void handle(const std::vector<AdventureEvent>&) override { log_.calls.push_back("adventure"); }

private:
    CallLog& log_;
};

class LoggingBonsai final : public BonsaiRenderer {
public:
    explicit LoggingBonsai(CallLog& log) : log_(log) {}
    void handle(const std::vector<BonsaiEvent>&) override { log_.calls.push_back("bonsai"); }

private:
    CallLog& log_;
};

class LoggingEco final : public EcoRenderer {
public:
    explicit LoggingEco(CallLog& log) : log_(log) {}
    void handle(const std::vector<EcoEvent>&) override { log_.calls.push_back("wildlife"); }
    void handle(const std::vector<HomeEvent>&) override { log_.calls.push_back("home"); }

private:
    CallLog& log_;
};

class LoggingOverlay final : public OverlayController {
public:
    explicit LoggingOverlay(CallLog& log) : log_(log), fx_(log), bonsai_(log), eco_(log) {}
    void handle(const std::vector<WorldEvent>&) override { log_.calls.push_back("general"); }
    void handleClaude(const std::vector<ClaudeWorkEvent>&) override { log_.calls.push_back("claude"); }
    void render() override { log_.calls.push_back("render"); }
    void updateClickThrough() override { log_.calls.push_back("clickThrough"); }
    bool dragging() const override { return drag; }
    SpectacleRenderer& fx() override { return fx_; }
    BonsaiRenderer& bonsaiFX() override { return bonsai_; }
    EcoRenderer& ecoFX() override { return eco_; }
    bool drag = false;

private:
    CallLog& log_;
    LoggingFX fx_;
    LoggingBonsai bonsai_;
    LoggingEco eco_;
};

class LoggingBonds final : public BondStore {
public:
    explicit LoggingBonds(CallLog& log) : log_(log) {}
    std::vector<LevelUp> track(const std::vector<WorldEvent>&, const SpeciesOf&) override
    {
        log_.calls.push_back("bonds");
        return {};
    }

private:
    CallLog& log_;
};

class LoggingScrapbook final : public Scrapbook {
public:
    explicit LoggingScrapbook(CallLog& log) : log_(log) {}
    void record(const std::vector<SproutEvent>&, const std::vector<MossEvent>&, DayLog&) override
    {
        log_.calls.push_back("scrapbook");
    }

private:
    CallLog& log_;
};

class FakeShowcase final : public Showcase {
public:
    bool on = false;
    bool running() const override { return on; }
};

struct TickRig {
    Desk desk;
    CallLog log;
    LoggingOverlay* overlay = nullptr;
    RecordingDayLog* days = nullptr;
    RecordingSounds* sounds = nullptr;
    ClipSense* sense = nullptr;
    FakeShowcase* showcase = nullptr;
    std::unique_ptr<AppDelegate> app;

    TickRig()
    {
        AppServices s;
        s.makeOverlay = [this](World&, const SpriteLibrary::SpeciesByID&) {
            auto o = std::make_unique<LoggingOverlay>(log);
            overlay = o.get();
            return o;
        };
        s.scrapbook = std::make_unique<LoggingScrapbook>(log);
        auto d = std::make_unique<RecordingDayLog>();
        days = d.get();
        s.dayLog = std::move(d);
        auto so = std::make_unique<RecordingSounds>();
        sounds = so.get();
        s.sounds = std::move(so);
        auto se = std::make_unique<ClipSense>();
        sense = se.get();
        s.sense = std::move(se);
        auto sh = std::make_unique<FakeShowcase>();
        showcase = sh.get();
        s.showcase = std::move(sh);
        desk.clocks.mediaNow = 1000.5;  // clear of the minute gates
        app = desk.launch(std::move(s));
        log.calls.clear();
    }

    void tick(double seconds = 1.0 / 60)
    {
        desk.clocks.advance(seconds);
        app->tick();
    }
};

TEST(Tick, HandsEveryQueueOnInTheFixedOrder)
{
    TickRig rig;
    rig.tick();
    const std::vector<std::string> expected{"general", "grove",      "spectacle", "claude",
                                            "build",    "terrain", "expedition", "team",      "moss",
                                            "sprout",   "scrapbook", "garden",   "wildlife",  "home",
                                            "plan",     "merchant", "adventure", "render",    "clickThrough"};
    EXPECT_EQ(rig.log.calls, expected);

    // Bonsai events go to their renderer only when there are some.
    rig.log.calls.clear();
    rig.app->world.bonsaiEvents.push_back(BonsaiEvent::Planted{"p"});
    rig.tick();
    ASSERT_GE(rig.log.calls.size(), 6u);
    EXPECT_EQ(rig.log.calls[3], "claude");
    EXPECT_EQ(rig.log.calls[4], "bonsai");
    EXPECT_TRUE(rig.app->bonsaiDirty);
}

TEST(Tick, OnlyGroveEventsThatChangeTheGroveSaveIt)
{
    TickRig rig;
    // Loading opened the first plot and the corner would show a plant: both save.
    rig.app->world.rotateGrove = false;
    rig.app->world.drainGroveEvents();
    rig.app->world.groveEvents = {GroveEvent::Bounce{0, 1}, GroveEvent::Chomp{0}};
    rig.tick();
    EXPECT_FALSE(rig.desk.defaults.contains("grove.v1"));
    EXPECT_EQ(rig.days->updates, 0);

    rig.app->world.groveEvents = {GroveEvent::Fed{3, 0}, GroveEvent::HouseAdded{0}};
    rig.desk.defaults.set("sounds.enabled", true);
    rig.tick();
    EXPECT_TRUE(rig.desk.defaults.contains("grove.v1"));
    EXPECT_EQ(rig.days->today.tasks, 1);
    EXPECT_EQ(rig.days->today.houses, 1);
    EXPECT_EQ(rig.sounds->played, std::vector<GardenSounds::Cue>{GardenSounds::Cue::house});
}

TEST(Tick, AnOpenedChestSavesTheGroveAtOnce)
{
    TickRig rig;
    // Loading opened the first plot and the corner would show a plant: both save.
    rig.app->world.rotateGrove = false;
    rig.app->world.drainGroveEvents();
    rig.app->world.expeditionEvents = {ExpeditionEvent::ChestTaken{1, 1}, ExpeditionEvent::ChestDropped{1}};
    rig.tick();
    EXPECT_FALSE(rig.desk.defaults.contains("grove.v1"));

    rig.app->world.expeditionEvents = {ExpeditionEvent::ChestOpened{1, 1, GemKind::sapphire}};
    rig.tick();
    EXPECT_TRUE(rig.desk.defaults.contains("grove.v1"));
}

TEST(Tick, LeavesDuringTheShowcaseStillSoundButAreNotLogged)
{
    TickRig rig;
    rig.desk.defaults.set("sounds.enabled", true);
    rig.showcase->on = true;
    rig.app->world.bonsaiEvents = {BonsaiEvent::Grew{"p", "leaf", 0}, BonsaiEvent::Grew{"p", "bloom", 0}};
    rig.tick();
    EXPECT_EQ(rig.sounds->played, std::vector<GardenSounds::Cue>{GardenSounds::Cue::bloom});
    EXPECT_EQ(rig.days->updates, 0);

    rig.showcase->on = false;
    rig.app->paused = false;
    rig.app->world.bonsaiEvents = {BonsaiEvent::Grew{"p", "leaf", 0}, BonsaiEvent::Grew{"q", "leaf", 0},
                                   BonsaiEvent::Grew{"p", "leaf", 1}};
    rig.tick();
    EXPECT_EQ(rig.days->updates, 1);
    EXPECT_EQ(rig.days->today.edits, 3);
    EXPECT_EQ(rig.days->today.projects, (std::map<std::string, std::int64_t>{{"p", 2}, {"q", 1}}));
}

TEST(Tick, SoundsNeedTheSettingAndAnUnpausedVisibleTroupe)
{
    TickRig rig;
    rig.app->world.adventureEvents = {AdventureEvent::GemFound{GemKind{}, 1}};
    rig.tick();
    EXPECT_TRUE(rig.sounds->played.empty());
    EXPECT_EQ(rig.days->today.gems, 1);
    EXPECT_TRUE(rig.desk.defaults.contains("grove.v1"));
}

TEST(Tick, SeveralClipRequestsStartOneClipNamedAfterTheFirst)
{
    TickRig rig;
    rig.app->world.expeditionEvents = {ExpeditionEvent::Started{1, ExpeditionGoal{ExpeditionGoal::Summit{}}, 3},
                                       ExpeditionEvent::Started{2, ExpeditionGoal{ExpeditionGoal::Treasure{4}}, 3}};
    rig.app->world.teamEvents = {TeamEvent::BoostStarted{1, 2}};
    rig.tick();
    EXPECT_TRUE(rig.sense->clips.empty());  // "sense.clips" is off

    rig.desk.defaults.set("sense.clips", true);
    rig.app->world.expeditionEvents = {ExpeditionEvent::Started{2, ExpeditionGoal{ExpeditionGoal::Treasure{4}}, 3},
                                       ExpeditionEvent::Started{1, ExpeditionGoal{ExpeditionGoal::Summit{}}, 3}};
    rig.app->world.teamEvents = {TeamEvent::BoostStarted{1, 2}};
    rig.tick();
    ASSERT_EQ(rig.sense->clips.size(), 1u);
    EXPECT_EQ(rig.sense->clips[0].first, "Treasure run");
    EXPECT_DOUBLE_EQ(rig.sense->clips[0].second, rig.desk.clocks.mediaNow + 26);
}

TEST(Tick, PausedKeepsTheRateAndHiddenDropsToTwoHertz)
{
    TickRig rig;
    rig.tick();
    const double rate = rig.app->currentRate;
    rig.app->paused = true;
    rig.log.calls.clear();
    rig.tick();
    EXPECT_EQ(rig.app->currentRate, rate);
    EXPECT_TRUE(rig.log.calls.empty());

    rig.app->paused = false;
    rig.app->presence.hidden = HideReason::manual;
    rig.tick();
    EXPECT_EQ(rig.app->currentRate, 2);
    EXPECT_EQ(rig.desk.timer.intervals.back(), 0.5);
    EXPECT_TRUE(rig.log.calls.empty());
}

TEST(Tick, RatesFollowTheOverlayAndPresence)
{
    TickRig rig;
    rig.tick();
    rig.overlay->drag = true;
    rig.tick();
    EXPECT_EQ(rig.app->currentRate, 60);
    rig.overlay->drag = false;
    rig.app->presence.isAway = true;
    rig.app->world.merchant = Merchant{};
    rig.tick();
    EXPECT_EQ(rig.app->currentRate, 12);
    rig.app->presence.isAway = false;
    rig.app->lowPower = true;
    rig.tick();
    EXPECT_EQ(rig.app->currentRate, 30);
}

TEST(Tick, HandsTheWorldThePointerTheWallClockAndTheZoneOffset)
{
    TickRig rig;
    rig.desk.clocks.offset = 3600;
    rig.desk.input.state.position = PointerState::Point{300, 200};
    rig.tick();
    EXPECT_EQ(rig.app->world.cursor, (Vec2{300, 200}));
    EXPECT_EQ(rig.app->world.wallClock, rig.desk.clocks.wallNow);
    EXPECT_EQ(rig.app->world.utcOffset, 3600);
}

TEST(Tick, ReadsThePointerTwelveTimesASecondUnlessADragFollowsIt)
{
    TickRig rig;
    const auto readsInASecond = [&rig] {
        const int before = rig.desk.input.pointerReads;
        for (int i = 0; i < 60; ++i)
            rig.tick();
        return rig.desk.input.pointerReads - before;
    };
    const int calm = readsInASecond();
    EXPECT_GE(calm, 12);
    EXPECT_LE(calm, 15);
    rig.overlay->drag = true;
    EXPECT_EQ(readsInASecond(), 60);
    // The world keeps the last reading in between, and knows it is an old one.
    rig.overlay->drag = false;
    rig.tick();
    rig.desk.input.state.position = PointerState::Point{500, 300};
    rig.tick();
    EXPECT_NE(rig.app->world.cursor, (Vec2{500, 300}));
    EXPECT_TRUE(rig.app->world.cursorStale);
}

TEST(Tick, TheLiftChordCountsOnlyControlAndOptionAlone)
{
    TickRig rig;
    PointerState& keys = rig.desk.input.state;
    keys.control = keys.option = true;
    rig.tick(0.1);
    const double since = *rig.app->liftKeysSince;
    rig.tick(0.3);
    EXPECT_EQ(rig.app->liftKeysSince, since);
    keys.shift = true;
    rig.tick(0.1);
    EXPECT_EQ(rig.app->liftKeysSince, std::nullopt);
    keys.shift = false;
    keys.button = true;
    rig.tick(0.1);
    EXPECT_EQ(rig.app->liftKeysSince, std::nullopt);
}

// Low power caps a busy troupe at 30 Hz; a lift, like a drag, follows the
// pointer and keeps 60 Hz from the tick it starts until the chord is let go,
// without the timer being restarted on every tick.
TEST(Tick, ALiftKeepsSixtyHertzWhileItIsUp)
{
    // The machine saves power: the presence check reads it once a second.
    class SavingPower final : public SystemSignals {
    public:
        bool lowPowerMode() override { return true; }
    };
    TickRig rig;
    rig.app->services.signals = std::make_unique<SavingPower>();
    rig.app->lowPower = true;
    PointerState& keys = rig.desk.input.state;
    keys.position = PointerState::Point{400, 300};
    rig.tick();
    EXPECT_LE(rig.app->currentRate, 30);

    keys.control = keys.option = true;
    rig.tick(0.1);
    EXPECT_FALSE(rig.app->world.lift);
    rig.tick(0.5);
    ASSERT_TRUE(rig.app->world.lift);
    EXPECT_EQ(rig.app->currentRate, 60);
    const std::size_t restarts = rig.desk.timer.intervals.size();
    for (int i = 0; i < 90; ++i) {
        keys.position = PointerState::Point{400.0 + 2 * i, 300.0 + i};
        rig.tick();
        ASSERT_TRUE(rig.app->world.lift);
        ASSERT_EQ(rig.app->currentRate, 60) << i;
    }
    EXPECT_EQ(rig.desk.timer.intervals.size(), restarts);

    keys.control = false;
    rig.tick();
    EXPECT_FALSE(rig.app->world.lift);
    EXPECT_EQ(rig.app->currentRate, 30);
}

TEST(Tick, SavesMossEveryHalfMinuteAndBonsaiWhenChanged)
{
    TickRig rig;
    rig.app->world.mossMinutes = 60;
    rig.tick(31);
    EXPECT_TRUE(rig.desk.defaults.contains("moss.v1"));
    rig.desk.defaults.remove("moss.v1");
    rig.tick(10);
    EXPECT_FALSE(rig.desk.defaults.contains("moss.v1"));

    rig.app->world.bonsaiBook.trees.push_back(Bonsai{"p", 1});
    rig.app->bonsaiDirty = true;
    rig.tick(1);  // the housekeeping runs and saves the changed book
    EXPECT_FALSE(rig.app->bonsaiDirty);
    EXPECT_EQ(rig.desk.defaults.find("bonsai.v1")->at("trees").size(), 1u);
}

TEST(Housekeeping, SavesTheGroveTheBookAndTheBondsOnceAMinute)
{
    Desk desk;
    auto bonds = std::make_unique<CountingBonds>();
    CountingBonds* counted = bonds.get();
    AppServices services;
    services.bonds = std::move(bonds);
    desk.clocks.mediaNow = 1018.5;
    auto app = desk.launch(std::move(services));
    counted->saves = 0;  // launch keeps the day's marks at once; the periodic saves count here
    // Loading opened the first plot and the corner would show a plant: both save.
    app->world.rotateGrove = false;
    app->world.drainGroveEvents();
    desk.clocks.advance(1);  // 1019.5: the minute starts counting
    app->tick();
    EXPECT_FALSE(desk.defaults.contains("grove.v1"));
    EXPECT_EQ(counted->saves, 0);
    desk.clocks.advance(58.9);  // not a minute yet
    app->tick();
    EXPECT_FALSE(desk.defaults.contains("grove.v1"));
    desk.clocks.advance(1.4);  // past the minute, between whole seconds
    app->tick();
    EXPECT_TRUE(desk.defaults.contains("grove.v1"));
    EXPECT_TRUE(desk.defaults.contains("bonsai.v1"));
    EXPECT_EQ(counted->saves, 1);
}

TEST(Housekeeping, RunsFarApartStillSaveEveryMinute)
{
    Desk desk;
    auto bonds = std::make_unique<CountingBonds>();
    CountingBonds* counted = bonds.get();
    AppServices services;
    services.bonds = std::move(bonds);
    auto app = desk.launch(std::move(services));
    counted->saves = 0;  // launch's own save
    // At 2 Hz, runs come 1 to 1.5 s apart: every clock second that is a
    // multiple of 60 could be stepped over. Each minute still saves once,
    // counted from the first run (1.5 s): four minutes end at 241.5 s.
    for (int i = 0; i < 161; ++i) {
        desk.clocks.advance(1.5);
        app->tick();
    }
    EXPECT_EQ(counted->saves, 4);
}

}  // namespace
