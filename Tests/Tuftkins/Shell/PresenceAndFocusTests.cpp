// Hiding, presence and the focus timer as the running application wires
// them: the control commands, the housekeeping, the overlay and the garden.

#include "ShellFixture.h"

#include "Menu/MenuModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace ShellTest;

namespace presence_focus_app_tests {

class RecordingOverlay final : public OverlayController {
public:
    std::vector<bool> hiddenCalls;
    const FocusPlanter* garden = nullptr;
    std::vector<std::string> bubbles;
    int harvestBursts = 0;
    int waterBursts = 0;
    void setHidden(bool hidden) override { hiddenCalls.push_back(hidden); }
    bool hidden() const { return !hiddenCalls.empty() && hiddenCalls.back(); }
    void setFocusGarden(const FocusPlanter* g, std::function<bool()>) override { garden = g; }
    void focusGardenBurst(GardenBurst kind) override
    {
        ++(kind == GardenBurst::harvest ? harvestBursts : waterBursts);
    }
    void showBubble(const std::string& text, std::int64_t, double) override { bubbles.push_back(text); }
    std::vector<std::int64_t> levelUps;
    void bondLevelUp(const Creature& c) override { levelUps.push_back(c.id); }
};

class FakeSignals final : public SystemSignals {
public:
    bool camera = false;
    bool microphone = false;
    int reads = 0;
    bool cameraInUse() override
    {
        ++reads;
        return camera;
    }
    bool microphoneInUse() override { return microphone; }
};

class FrontWindows final : public WindowTracker {
public:
    std::optional<FrontApp> front;
    std::optional<FrontApp> frontmost() const override { return front; }
};

struct App {
    Desk desk;
    RecordingOverlay* overlay = nullptr;
    FakeSignals* signals = nullptr;
    FrontWindows* windows = nullptr;
    std::unique_ptr<AppDelegate> app;

    App()
    {
        AppServices services;
        services.makeOverlay = [this](World&, const SpriteLibrary::SpeciesByID&) {
            auto o = std::make_unique<RecordingOverlay>();
            overlay = o.get();
            return o;
        };
        auto s = std::make_unique<FakeSignals>();
        signals = s.get();
        services.signals = std::move(s);
        auto w = std::make_unique<FrontWindows>();
        windows = w.get();
        services.windows = std::move(w);
        app = desk.launch(std::move(services));
        app->addAll({"kindlet", "flurrie"});
    }

    ControlReply post(const std::string& path, ControlQuery query = {})
    {
        return app->control.handleControl("POST", path, query);
    }

    // One housekeeping run a second for that many seconds.
    void run(double seconds)
    {
        for (double t = 0; t < seconds; t += 1) {
            desk.clocks.advance(1);
            app->tick();
        }
    }

    // The troupe lands frame by frame: a creature in the air neither sleeps nor eats.
    void land()
    {
        for (int i = 0; i < 600; ++i) {
            desk.clocks.advance(1.0 / 60);
            app->tick();
        }
    }

    nlohmann::json status() { return nlohmann::json::parse(app->control.handleControl("GET", "status", {}).body); }
};

TEST(PresenceInTheApp, HideAndShowCommandsTakeThePanelsAwayAndBack)
{
    App a;
    EXPECT_EQ(a.post("hide").body, R"({"ok":true})");
    EXPECT_TRUE(a.overlay->hidden());
    EXPECT_EQ(a.status().at("hidden"), "manual");
    // Hidden, the tick asks for 2 Hz and does not step the world.
    a.run(2);
    EXPECT_NEAR(a.desk.timer.intervals.back(), 0.5, 1e-9);
    EXPECT_TRUE(a.overlay->hidden());

    a.post("show");
    EXPECT_FALSE(a.overlay->hidden());
    EXPECT_TRUE(a.status().at("hidden").is_null());
    EXPECT_NEAR(a.desk.timer.intervals.back(), 1.0 / 30, 1e-9);
}

TEST(PresenceInTheApp, ACallHidesUntilEightSecondsAfterItEnds)
{
    App a;
    a.signals->camera = true;
    a.run(1);
    EXPECT_TRUE(a.overlay->hidden());
    EXPECT_EQ(a.status().at("hidden"), "call");
    a.signals->camera = false;
    a.run(10);
    EXPECT_TRUE(a.overlay->hidden());  // the end is seen at the next 3-s check
    a.run(4);
    EXPECT_FALSE(a.overlay->hidden());
}

TEST(PresenceInTheApp, CallsHideNothingWhenTheSettingIsOff)
{
    App a;
    a.desk.defaults.set("hideDuringCalls", false);
    a.signals->camera = true;
    a.run(5);
    EXPECT_FALSE(a.overlay->hidden());
    EXPECT_FALSE(a.app->inCall);
    EXPECT_EQ(a.signals->reads, 0);
}

TEST(PresenceInTheApp, TheDevicesAreReadAtMostEveryThreeSeconds)
{
    App a;
    a.run(9);
    EXPECT_LE(a.signals->reads, 3);
    EXPECT_GE(a.signals->reads, 2);
}

TEST(PresenceInTheApp, UserActiveFollowsIdleTimeAndHiding)
{
    App a;
    a.desk.input.idle = 89.9;
    a.run(1);
    EXPECT_TRUE(a.app->world.userActive);
    a.desk.input.idle = 90;
    a.run(1);
    EXPECT_FALSE(a.app->world.userActive);
}

TEST(PresenceInTheApp, AwayAndBackWithTheWaveLater)
{
    App a;
    a.desk.input.idle = 400;
    a.run(1);
    EXPECT_TRUE(a.app->presence.isAway);
    a.desk.input.idle = 0;
    a.run(1);
    EXPECT_FALSE(a.app->presence.isAway);
    // The wave waits 1.6 s on the fake clock: it is still queued.
    EXPECT_EQ(a.app->laterActions.size(), 1U);
    a.run(2);
    EXPECT_TRUE(a.app->laterActions.empty());
}

TEST(FocusInTheApp, FocusCommandClampsAndShowsInTheStatus)
{
    struct Case {
        std::optional<std::string> minutes;
        const char* label;
    };
    for (const Case& c : {Case{std::nullopt, "25:00"}, Case{"abc", "25:00"}, Case{"0", "1:00"},
                          Case{"500", "180:00"}, Case{"nan", "25:00"}}) {
        App a;
        ControlQuery q;
        if (c.minutes)
            q["minutes"] = *c.minutes;
        EXPECT_EQ(a.post("focus", q).status, 200);
        EXPECT_EQ(a.status().at("focus"), c.label) << c.minutes.value_or("-");
        EXPECT_TRUE(a.app->world.focusMode());
        EXPECT_TRUE(a.app->garden.run);
    }
}

TEST(FocusInTheApp, AFinishedFocusRunPlantsAndLogs)
{
    App a;
    ControlQuery q;
    q["minutes"] = "1";
    a.post("focus", q);
    a.run(61);
    EXPECT_EQ(a.app->focus.phase(), FocusTimer::Phase::rest);
    ASSERT_EQ(a.app->garden.garden.plants.size(), 1U);
    EXPECT_GE(a.app->garden.garden.plants[0].stage, 3);
    EXPECT_EQ(a.overlay->harvestBursts, 1);
    EXPECT_EQ(a.status().at("focusToday"), 1);
    EXPECT_EQ(a.status().at("streak"), 1);
    EXPECT_EQ(a.overlay->garden, &a.app->garden);
    a.run(301);
    EXPECT_EQ(a.app->focus.phase(), FocusTimer::Phase::idle);
}

TEST(FocusInTheApp, AFinishedFocusRunCountsOnceForEachSpeciesOut)
{
    App a;
    a.app->world.creatures.clear();
    a.app->addCreature("kindlet");
    a.app->addCreature("flurrie");
    a.app->addCreature("kindlet");
    const std::int64_t firstKindlet = a.app->world.creatures[0]->id;
    // Pets up to one focus session short of "Pal" (4 points).
    while (a.app->services.bonds->bond("kindlet").score() < 3.0)
        a.app->services.bonds->addPet("kindlet");
    ASSERT_EQ(a.app->services.bonds->bond("kindlet").level(), 0);
    a.post("focus", {{"minutes", "1"}});
    a.run(61);
    ASSERT_EQ(a.app->focus.phase(), FocusTimer::Phase::rest);
    EXPECT_EQ(a.app->services.bonds->bond("kindlet").focusSessions, 1);
    EXPECT_EQ(a.app->services.bonds->bond("flurrie").focusSessions, 1);
    EXPECT_EQ(a.app->services.bonds->bond("dandelet").focusSessions, 0);
    EXPECT_EQ(a.overlay->levelUps, std::vector<std::int64_t>{firstKindlet});
    for (const auto& c : a.app->world.creatures)
        EXPECT_DOUBLE_EQ(c->bond, c->species.id == "kindlet" ? 0.25 : 0.0) << c->species.id;
}

TEST(FocusInTheApp, ADistractingFrontWindowDroopsTheSeedling)
{
    App a;
    a.post("focus");
    a.windows->front = WindowTracker::FrontApp{"XTerm", "YouTube - Firefox", false};
    a.run(9);
    EXPECT_TRUE(a.app->garden.waiting);
    a.windows->front = WindowTracker::FrontApp{"XTerm", "~/src", false};
    a.run(1);
    EXPECT_FALSE(a.app->garden.waiting);
    // This program's own window never distracts.
    a.windows->front = WindowTracker::FrontApp{"discord", std::nullopt, true};
    a.run(9);
    EXPECT_FALSE(a.app->garden.waiting);
}

TEST(FocusInTheApp, UnfocusPlantsOnlyAfterFiveFocusedMinutes)
{
    for (const double minutes : {4.0, 6.0}) {
        App a;
        a.post("focus");
        a.run(minutes * 60);
        a.post("unfocus");
        EXPECT_EQ(a.app->focus.phase(), FocusTimer::Phase::idle);
        EXPECT_FALSE(a.app->world.focusMode());
        EXPECT_EQ(a.app->garden.garden.plants.size(), minutes > 5 ? 1U : 0U) << minutes;
        EXPECT_EQ(a.app->focusLog.log.sessions, 0);
    }
}

TEST(FocusInTheApp, GardenCommandsPlantWaterAndFeed)
{
    App a;
    ControlQuery plant;
    plant["do"] = "plant";
    plant["stage"] = "4";
    const auto reply = a.post("garden", plant);
    EXPECT_EQ(reply.status, 200);
    const auto doc = nlohmann::json::parse(reply.body);
    ASSERT_EQ(doc.at("plants").size(), 1U);
    EXPECT_EQ(doc.at("plants")[0].at("stage"), 4);
    EXPECT_EQ(doc.at("total"), 1);

    ControlQuery water;
    water["do"] = "water";
    EXPECT_EQ(nlohmann::json::parse(a.post("garden", water).body).at("watered"), a.app->todayKey());
    EXPECT_EQ(a.overlay->waterBursts, 1);

    // The troupe lands first, frame by frame: a creature in the air takes no snack.
    for (int i = 0; i < 600; ++i) {
        a.desk.clocks.advance(1.0 / 60);
        a.app->tick();
    }
    ControlQuery snack;
    snack["do"] = "snack";
    const auto fed = nlohmann::json::parse(a.post("garden", snack).body);
    EXPECT_EQ(fed.at("fedToday"), true);
    EXPECT_EQ(fed.at("streak"), 1);
}

TEST(FocusInTheApp, MenuStartsTheTimerAndShowsItInTheFocusSubmenu)
{
    struct Case {
        MenuArgument argument;
        const char* title;
    };
    for (const Case& c : {Case{std::int64_t{50}, "Focus Timer · 50:00 left"}, Case{{}, "Focus Timer · 25:00 left"},
                          Case{std::string("x"), "Focus Timer · 25:00 left"}}) {
        App a;
        a.app->runMenuAction(MenuAction::startFocus, c.argument);
        EXPECT_EQ(a.app->focus.phase(), FocusTimer::Phase::focus);
        EXPECT_EQ(MenuModel::focusTimerMenu(a.app->menuSnapshot()).title, c.title);
    }
}

TEST(FocusInTheApp, StoppingFromTheMenuEndsTheCalmAndWakesEveryone)
{
    App a;
    a.app->runMenuAction(MenuAction::startFocus, std::int64_t{25});
    a.run(4 * 60);
    a.land();
    a.app->world.receive(Signal::sleep);
    ASSERT_TRUE(std::any_of(a.app->world.creatures.begin(), a.app->world.creatures.end(),
                            [](const auto& c) { return c->isAsleep(); }));
    a.app->runMenuAction(MenuAction::stopFocus, {});
    EXPECT_FALSE(a.app->world.focusMode());
    EXPECT_TRUE(a.app->garden.garden.plants.empty());
    for (const auto& c : a.app->world.creatures)
        EXPECT_FALSE(c->isAsleep()) << c->id;
    EXPECT_EQ(MenuModel::focusTimerMenu(a.app->menuSnapshot()).children.front().title, "Focus for 25 min");
}

TEST(FocusInTheApp, MenuWatersAndTheItemGreysOut)
{
    App a;
    a.app->garden.garden.add(FocusPlant{1, 3, a.app->todayKey(), 25});
    a.app->runMenuAction(MenuAction::waterGarden, {});
    EXPECT_EQ(a.app->garden.garden.lastWatered, a.app->todayKey());
    EXPECT_EQ(a.overlay->waterBursts, 1);
    ASSERT_EQ(a.overlay->bubbles.size(), 1U);
    const auto items = MenuModel::focusTimerMenu(a.app->menuSnapshot()).children;
    EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                            [](const MenuNode& n) { return n.title == "💧 Watered today" && !n.enabled; }));
}

TEST(FocusInTheApp, MenuSnackWithEveryoneAsleepAsksToBeWoken)
{
    App a;
    a.land();
    a.app->world.receive(Signal::sleep);
    a.app->runMenuAction(MenuAction::giveSnack, {});
    ASSERT_FALSE(a.overlay->bubbles.empty());
    EXPECT_EQ(a.overlay->bubbles.back(), "Wake us up first! 😴");
    EXPECT_FALSE(a.app->garden.care.lastFed.has_value());
}

TEST(FocusInTheApp, OnlyTheDaysFirstSnackIsThanked)
{
    App a;
    const std::int64_t id = a.app->world.creatures.front()->id;
    a.app->snackGiven(id);
    EXPECT_EQ(a.overlay->bubbles, (std::vector<std::string>{"Yum, thank you! 🍓"}));
    // A second snack the same day is eaten without a word.
    a.app->snackGiven(id);
    EXPECT_EQ(a.overlay->bubbles.size(), 1U);
    EXPECT_EQ(a.app->garden.care.lastFed, a.app->todayKey());
}

TEST(QuestInTheApp, AddDecodesTheTextAndEveryAnswerListsTheSteps)
{
    App a;
    ControlQuery add;
    add["do"] = "add";
    add["text"] = "buy+milk%21";
    const auto reply = a.post("quest", add);
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("[ ] 10. buy milk!\n"), std::string::npos) << reply.body;
    ControlQuery bad;
    bad["do"] = "done";
    bad["n"] = "x";
    EXPECT_EQ(a.post("quest", bad).body, reply.body);
    ControlQuery done;
    done["do"] = "done";
    done["n"] = "10";
    EXPECT_NE(a.post("quest", done).body.find("[x] 10. buy milk!\n"), std::string::npos);
}

// A request that would change nothing is refused with what was wrong, and
// leaves the quest and the pantry as they were.
TEST(QuestInTheApp, RequestsThatCannotBeCarriedOutAreRefusedWithTheReason)
{
    App a;
    a.app->world.pantry = 2;
    const std::string steps = a.post("quest").body;
    struct Row {
        const char* path;
        ControlQuery query;
        int status;
        const char* error;
    };
    const Row rows[] = {
        {"quest", {{"do", "done"}, {"n", "999"}}, 400, "no step 999 in the quest (it has 9)"},
        {"quest", {{"do", "undo"}, {"n", "0"}}, 400, "no step 0 in the quest (it has 9)"},
        {"quest", {{"do", "remove"}, {"n", "10"}}, 400, "no step 10 in the quest (it has 9)"},
        {"quest", {{"do", "add"}, {"text", ""}}, 400, "a quest step needs some text"},
        {"quest", {{"do", "add"}, {"text", "%20%20"}}, 400, "a quest step needs some text"},
        {"quest", {{"do", "add"}}, 400, "a quest step needs some text"},
        {"pantry", {{"n", "abc"}}, 400, "n must be a whole number"},
        {"pantry", {{"n", "5"}, {"care", "lots"}}, 400, "care must be a whole number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(a.post(row.path, row.query),
                  (ControlReply{row.status, std::string(R"({"ok":false,"error":")") + row.error + R"("})"}));
        EXPECT_EQ(a.post("quest").body, steps);
        EXPECT_EQ(a.app->world.pantry, 2);
    }
    // The 101st step: the list is full.
    for (int i = 10; i <= 100; ++i)
        ASSERT_EQ(a.post("quest", {{"do", "add"}, {"text", "step"}}).status, 200) << i;
    const auto full = a.post("quest", {{"do", "add"}, {"text", "one+more"}});
    EXPECT_EQ(full, (ControlReply{409, R"({"ok":false,"error":"the quest has 100 steps already: remove one first"})"}));
    EXPECT_EQ(a.post("quest", {{"do", "done"}, {"n", "100"}}).status, 200);
}

}  // namespace presence_focus_app_tests
