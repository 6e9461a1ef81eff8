// Who is out, changed from the status menu: one species at the pointer, a
// family spread across the screen, a surprise party, one creature sent home
// at once; the arrival area on fake screens and the saved roster.

#include "Companion/ClaudeBuddy.h"
#include "Shell/Roster.h"
#include "Shell/ShellFixture.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

using namespace ShellTest;

namespace {

class SeenBonds final : public BondStore {
public:
    std::vector<std::string> seen;
    void markSeenToday(const std::string& id) override { seen.push_back(id); }
    Bond bond(const std::string& id) const override
    {
        Bond b;
        b.daysTogether = id == "kindlet" ? 30 : 0;
        return b;
    }
};

struct RosterRig {
    Desk desk;
    SeenBonds* bonds = nullptr;
    std::unique_ptr<AppDelegate> app;

    // `stored` writes what earlier launches left in the settings.
    explicit RosterRig(std::vector<std::string> loaded = {"kindlet", "flurrie", "dandelet", "mossling"},
                       const std::function<void(Defaults&)>& stored = nullptr)
    {
        if (stored)
            stored(desk.defaults);
        desk.loaded = troupe(loaded);
        desk.arguments = {"--spawn", "mossling"};
        AppServices s;
        auto b = std::make_unique<SeenBonds>();
        bonds = b.get();
        s.bonds = std::move(b);
        app = desk.launch(std::move(s));
        // Launch meets the troupe already out; the tests count the arrivals after it.
        EXPECT_EQ(bonds->seen, std::vector<std::string>{"mossling"});
        bonds->seen.clear();
        app->schedule(2);
    }
    void pointAt(double x, double y) { desk.input.state.position = PointerState::Point{x, y}; }
    const Creature& last() const { return *app->world.creatures.back(); }
};

// The feet of a 32-pixel sprite at 2.7 points per pixel, 4 points below the
// top of the desk's visible area (875 points high).
constexpr double dropY = 875 - 32 * 2.7 - 4;

}  // namespace

TEST(RosterActions, OneSpeciesArrivesAtThePointerKeptSixtyPointsInside)
{
    RosterRig rig;
    rig.pointAt(10, 400);
    rig.app->runMenuAction(MenuAction::addCreature, std::string("kindlet"));
    EXPECT_EQ(rig.last().species.id, "kindlet");
    EXPECT_DOUBLE_EQ(rig.last().pos.x, 60);
    EXPECT_DOUBLE_EQ(rig.last().pos.y, dropY);
    EXPECT_EQ(rig.bonds->seen, (std::vector<std::string>{"kindlet"}));
    // Every creature of the species carries the user's bond with it.
    rig.app->world.creatures.back()->bond = 0.6;
    rig.app->addCreature("kindlet");
    Bond known;
    known.daysTogether = 30;
    for (const auto& c : rig.app->world.creatures)
        if (c->species.id == "kindlet") {
            EXPECT_DOUBLE_EQ(c->bond, known.strength());
        }
    rig.app->removeCreature(rig.last().id);
    EXPECT_EQ(rig.desk.defaults.strings("roster"), (std::vector<std::string>{"mossling", "kindlet"}));
    EXPECT_EQ(rig.app->currentRate, 60);
}

TEST(RosterActions, TheArrivalAreaIsTheScreenUnderThePointer)
{
    ScreenInfo left, right;
    left.frame = left.visible = {0, 0, 1440, 900};
    right.frame = {1440, 0, 1000, 800};
    right.visible = {1440, 0, 1000, 780};
    EXPECT_EQ(Roster::arrivalArea({left, right}, Vec2{2000, 400}), (Rect{1440, 0, 1000, 780}));
    EXPECT_EQ(Roster::arrivalArea({left, right}, Vec2{-50, 400}), (Rect{0, 0, 1440, 900}));
    EXPECT_EQ(Roster::arrivalArea({left, right}, std::nullopt), (Rect{0, 0, 1440, 900}));
    EXPECT_EQ(Roster::arrivalArea({}, Vec2{5, 5}), Rect{});
    // Without any screen the right-hand bound, applied last, wins.
    EXPECT_EQ(Roster::atPointer(Rect{}, 10.0), -60);
    EXPECT_EQ(Roster::atPointer(Rect{0, 0, 1440, 900}, 1430.0), 1380);
}

TEST(RosterActions, AddAllSkipsTheOnesOutAndTheUnknownAndSpreadsTheRest)
{
    RosterRig rig;
    rig.pointAt(700, 400);
    const auto added = rig.app->addAll({"mossling", "kindlet", "nosuch", "flurrie"});
    ASSERT_EQ(added, 2);
    const auto& cs = rig.app->world.creatures;
    ASSERT_EQ(cs.size(), 3u);
    EXPECT_EQ(cs[1]->species.id, "kindlet");
    EXPECT_DOUBLE_EQ(cs[1]->pos.x, 1440 * 0.25);
    EXPECT_DOUBLE_EQ(cs[2]->pos.x, 1440 * 0.75);

    rig.app->schedule(2);
    rig.desk.defaults.set("roster", nlohmann::json::array());
    EXPECT_EQ(rig.app->addAll({"kindlet", "flurrie"}), 0);
    EXPECT_EQ(rig.desk.defaults.strings("roster"), std::vector<std::string>{});  // untouched
    EXPECT_EQ(rig.app->currentRate, 2);
}

TEST(RosterActions, ASurprisePartyOfThreeStandsAtTwentyThirtyFiveAndFiftyPercent)
{
    RosterRig rig({"kindlet", "flurrie", "mossling"});
    rig.app->draw = [] { return std::uint64_t{7}; };
    rig.app->addRandomParty();
    const auto& cs = rig.app->world.creatures;
    ASSERT_EQ(cs.size(), 4u);  // the one out and three guests of the party
    EXPECT_DOUBLE_EQ(cs[1]->pos.x, 1440 * 0.2);
    EXPECT_DOUBLE_EQ(cs[2]->pos.x, 1440 * 0.35);
    EXPECT_DOUBLE_EQ(cs[3]->pos.x, 1440 * 0.5);
    std::vector<std::string> kinds{cs[1]->species.id, cs[2]->species.id, cs[3]->species.id};
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"flurrie", "kindlet", "mossling"}));
}

TEST(RosterActions, APartyIsNeverMoreThanFive)
{
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("kin" + std::to_string(i));
    many.push_back("mossling");
    RosterRig rig(many);
    rig.app->addRandomParty();
    EXPECT_EQ(rig.app->world.creatures.size(), 6u);
}

TEST(RosterActions, GuestsAreNeverSavedButGoHomeWithEveryone)
{
    RosterRig rig;
    rig.app->addCreature("flurrie");
    rig.app->guests[rig.last().id] = "friend";
    rig.app->addCreature("kindlet");
    EXPECT_EQ(rig.desk.defaults.strings("roster"), (std::vector<std::string>{"mossling", "kindlet"}));
    EXPECT_EQ(rig.app->sendAllHome(), 3);
}

TEST(RosterActions, SendingOneHomeTakesItOffAtOnce)
{
    RosterRig rig;
    rig.app->addCreature("kindlet");
    const std::int64_t id = rig.last().id;
    rig.app->runMenuAction(MenuAction::removeCreature, id);
    EXPECT_EQ(rosterOf(rig.app->world), (std::vector<std::string>{"mossling"}));
    EXPECT_EQ(rig.desk.defaults.strings("roster"), (std::vector<std::string>{"mossling"}));
    rig.app->runMenuAction(MenuAction::removeCreature, std::string("kindlet"));  // the wrong kind: nothing
    rig.app->runMenuAction(MenuAction::removeCreature, std::int64_t{999});
    EXPECT_EQ(rig.app->world.creatures.size(), 1u);
}

TEST(RosterActions, TheMenuSnapshotTellsWhatTheCompanionMadeTodayAlsoFromAnEarlierLaunch)
{
    EXPECT_EQ(RosterRig().app->menuSnapshot().madeToday, std::nullopt);
    // An earlier launch made two today (the fake wall clock's day) and five
    // the day before; the companion has heard no hook event yet.
    RosterRig rig({"kindlet", "flurrie", "dandelet", "mossling"}, [](Defaults& d) {
        d.set(StoredKeys::creations, nlohmann::json{{"2023-11-14", {{"garden", 2}}}, {"2023-11-13", {{"garden", 5}}}});
    });
    ASSERT_EQ(rig.app->control.buddy(), nullptr);
    EXPECT_EQ(rig.app->menuSnapshot().madeToday, "2 window boxes");

    rig.app->control.handleControl("POST", "claude", {{"event", "context"}, {"pct", "10"}});
    ASSERT_NE(rig.app->control.buddy(), nullptr);
    rig.app->control.buddy()->creationLog().add(Craft::garden);
    EXPECT_EQ(rig.app->menuSnapshot().madeToday, "3 window boxes");

    rig.desk.clocks.advance(86400);
    EXPECT_EQ(rig.app->menuSnapshot().madeToday, std::nullopt);
}

TEST(RosterActions, TheMenuSnapshotShowsAChangeAtTheNextOpening)
{
    RosterRig rig;
    EXPECT_EQ(rig.app->menuSnapshot().creatures.size(), 1u);
    rig.app->addCreature("kindlet");
    const MenuSnapshot s = rig.app->menuSnapshot();
    ASSERT_EQ(s.creatures.size(), 2u);
    EXPECT_EQ(s.creatures[1].speciesID, "kindlet");
    EXPECT_EQ(s.species.size(), 4u);
    EXPECT_EQ(s.bonds.at("kindlet").bond.daysTogether, 30);
}
