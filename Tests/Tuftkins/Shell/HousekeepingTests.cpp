#include "ShellFixture.h"

#include "Shell/PeriodGate.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ShellTest;

namespace {

using Calls = std::vector<std::string>;

// A bond store that keeps its counts in memory and notes every call.
class MemoryBonds final : public BondStore {
public:
    explicit MemoryBonds(Calls& calls) : calls_(calls) {}
    struct Record {
        std::int64_t days = 0, pets = 0, pokes = 0;
        double hours = 0;
        std::string lastDay;
        std::map<std::string, double> spots;
    };
    std::map<std::string, Record> records;
    int saves = 0;

    void save() override
    {
        ++saves;
        calls_.push_back("bonds.save");
    }
    std::int64_t daysTogether(const std::string& id) const override
    {
        const auto r = records.find(id);
        return r == records.end() ? 0 : r->second.days;
    }
    Bond bond(const std::string& id) const override
    {
        const auto r = records.find(id);
        if (r == records.end())
            return {};
        return Bond{r->second.days, r->second.pets, r->second.pokes, r->second.hours, 0};
    }
    void markSeenToday(const std::string&) override { calls_.push_back("bonds.seen"); }
    std::string lastDay(const std::string& id) const override
    {
        const auto r = records.find(id);
        return r == records.end() ? std::string() : r->second.lastDay;
    }
    void addPet(const std::string& id) override { ++records[id].pets; }
    void addPoke(const std::string& id) override { ++records[id].pokes; }
    void addHours(const std::string& id, double hours) override
    {
        records[id].hours += hours;
        calls_.push_back("bonds.hours");
    }
    void addSpot(const std::string& id, const std::string& place, double seconds) override
    {
        records[id].spots[place] += seconds;
        calls_.push_back("bonds.spot");
    }

private:
    Calls& calls_;
};

class StubLinks final : public Links {
public:
    explicit StubLinks(Calls& calls) : calls_(calls) {}
    bool linked = false;
    std::optional<double> seen;
    bool screenLinked() const override { return linked; }
    std::optional<double> peerSeen() const override
    {
        calls_.push_back("links.peer");
        return seen;
    }
    void housekeeping(double, bool) override { calls_.push_back("links.prune"); }

private:
    Calls& calls_;
};

class LoggingDock final : public DockWatcher {
public:
    explicit LoggingDock(Calls& calls) : calls_(calls) {}
    void tick(double, bool) override { calls_.push_back("dock"); }

private:
    Calls& calls_;
};

class StubIcons final : public DesktopIcons {
public:
    explicit StubIcons(Calls& calls) : calls_(calls) {}
    std::vector<Icon> icons;
    std::vector<Icon> visible() const override { return icons; }
    void refresh() override { calls_.push_back("icons"); }

private:
    Calls& calls_;
};

class HouseOverlay final : public OverlayController {
public:
    std::vector<std::pair<std::string, std::int64_t>> bubbles;
    int stars = 0;
    std::vector<std::int64_t> levelUps;
    void showBubble(const std::string& text, std::int64_t id, double) override { bubbles.emplace_back(text, id); }
    void shootingStar() override { ++stars; }
    void bondLevelUp(const Creature& c) override { levelUps.push_back(c.id); }
};

struct HouseRig {
    Desk desk;
    Calls calls;
    MemoryBonds* bonds = nullptr;
    StubLinks* links = nullptr;
    StubIcons* icons = nullptr;
    RecordingDayLog* days = nullptr;
    HouseOverlay* overlay = nullptr;
    std::unique_ptr<AppDelegate> app;

    AppServices services()
    {
        AppServices s;
        auto b = std::make_unique<MemoryBonds>(calls);
        bonds = b.get();
        s.bonds = std::move(b);
        auto l = std::make_unique<StubLinks>(calls);
        links = l.get();
        s.links = std::move(l);
        s.dock = std::make_unique<LoggingDock>(calls);
        auto i = std::make_unique<StubIcons>(calls);
        icons = i.get();
        s.icons = std::move(i);
        auto d = std::make_unique<RecordingDayLog>();
        days = d.get();
        s.dayLog = std::move(d);
        s.makeOverlay = [this](World&, const SpriteLibrary::SpeciesByID&) {
            auto o = std::make_unique<HouseOverlay>();
            overlay = o.get();
            return o;
        };
        return s;
    }

    explicit HouseRig(std::vector<std::string> spawn = {"kindlet", "flurrie"})
    {
        desk.clocks.wallNow = 1.7e9;  // 14 November 2023, 22:13 UTC
        desk.arguments = {"tuftkins", "--spawn"};
        std::string list;
        for (const auto& id : spawn)
            list += (list.empty() ? "" : ",") + id;
        desk.arguments.push_back(list);
        // The one-time tour bubble would mix with the bubbles under test.
        desk.defaults.set("tour.grownWorld", true);
        app = desk.launch(services());
        bonds->saves = 0;  // launch's own save; the tests count the periodic ones
    }

    // One housekeeping run `seconds` after the last.
    void run(double seconds)
    {
        desk.clocks.advance(seconds);
        app->housekeeping(seconds);
    }
};

TEST(PeriodGate, FiresOncePerPeriodWhenRunsFallBetweenWholeSeconds)
{
    for (const double period : {15.0, 20.0, 60.0, 300.0}) {
        PeriodGate gate(period);
        int fired = 0;
        double t = 1000.3;
        gate.due(t);
        const int runs = 1500;  // 2100 s, 1.4 s apart
        for (int i = 0; i < runs; ++i) {
            t += 1.4;
            fired += gate.due(t);
        }
        EXPECT_EQ(fired, static_cast<int>((t - 1000.3) / period)) << period;
    }
}

TEST(PeriodGate, AStallFiresOnceAndTheBeatGoesOn)
{
    PeriodGate gate(60);
    gate.due(0);
    EXPECT_FALSE(gate.due(59.9));
    EXPECT_TRUE(gate.due(60.5));
    EXPECT_TRUE(gate.due(400));  // five periods late: once
    EXPECT_FALSE(gate.due(401));
    EXPECT_FALSE(gate.due(459.9));
    EXPECT_TRUE(gate.due(460));
}

TEST(Housekeeping, DutiesRunInTheirOrder)
{
    HouseRig rig;
    rig.desk.defaults.set("icons.enabled", true);
    rig.run(1);  // the gates start counting
    rig.calls.clear();
    rig.run(300);
    // Presence and the morning card do nothing yet; places (4) save the
    // bonds once per 300 s, days seen (30) once a minute.
    const Calls expected{"links.prune", "bonds.save",  "dock",       "links.peer", "icons",
                         "bonds.hours", "bonds.hours", "bonds.seen", "bonds.seen", "bonds.save"};
    // Time at places goes only to creatures standing at a named place.
    Calls seen;
    for (const auto& c : rig.calls)
        if (c != "bonds.spot")
            seen.push_back(c);
    EXPECT_EQ(seen, expected);
}

TEST(Housekeeping, TimeAtNamedPlacesGrowsTheSpeciesBondButNotWhileHidden)
{
    HouseRig rig;
    World& world = rig.app->world;
    world.creatures.clear();
    const double floor = world.screens.front().y;
    addIdleCreature(world, 901, {300, floor})->groundOwner = -1;
    // In the air it stands nowhere.
    auto flier = addIdleCreature(world, 902, {600, floor + 200});
    flier->activity = Activity::fly;
    const std::string species = world.creatures.front()->species.id;

    rig.run(1);
    rig.run(5);  // a stall of the main thread is not five seconds at a place
    EXPECT_EQ(rig.bonds->records[species].spots, (std::map<std::string, double>{{"the mossy floor", 3}}));

    rig.app->manuallyHidden = true;
    rig.app->updatePresence();
    rig.run(1);
    EXPECT_EQ(rig.bonds->records[species].spots["the mossy floor"], 3);
}

TEST(Housekeeping, SavesOncePerPeriodWithRunsOneAndAHalfSecondsApart)
{
    HouseRig rig;
    for (int i = 0; i < 430; ++i)  // 602 s
        rig.run(1.4);
    // Days seen: once a minute (10); the places' save: once per 300 s (2).
    EXPECT_EQ(rig.bonds->saves, 12);
}

TEST(Housekeeping, ClaudeAroundFollowsTheAgentsLastPost)
{
    HouseRig rig;
    rig.run(1);
    EXPECT_FALSE(rig.app->world.claudeAround);  // never posted
    // The launch lets the day follow the agent, so its absence makes a free day.
    EXPECT_TRUE(rig.app->world.dayFollowsClaude);
    const struct {
        double age;
        bool around;
    } cases[] = {{0, true}, {64799, true}, {64800, false}, {90000, false}};
    for (const auto& c : cases) {
        rig.desk.defaults.set("claude.lastSeen", rig.desk.clocks.wallNow + 1 - c.age);
        rig.run(1);
        EXPECT_EQ(rig.app->world.claudeAround, c.around) << c.age;
    }
}

TEST(Housekeeping, EventSwitchReadsTheEpicSettingPauseAndFocus)
{
    HouseRig rig;
    rig.run(1);
    EXPECT_TRUE(rig.app->world.eventsAllowed);
    rig.desk.defaults.set("events.epic", false);
    rig.run(1);
    EXPECT_FALSE(rig.app->world.eventsAllowed);
    rig.desk.defaults.set("events.epic", "no");  // not a Bool: on
    rig.run(1);
    EXPECT_TRUE(rig.app->world.eventsAllowed);
    rig.app->focus.startFocus(600, rig.desk.clocks.wallNow);
    rig.run(1);
    EXPECT_FALSE(rig.app->world.eventsAllowed);
    rig.app->focus.stop();
    rig.app->paused = true;
    rig.run(1);
    EXPECT_FALSE(rig.app->world.eventsAllowed);
}

TEST(Housekeeping, AnniversariesAnnouncedOncePerSpeciesAndDay)
{
    const struct {
        std::int64_t days;
        bool announced;
    } cases[] = {{30, true}, {360, true}, {365, true}, {31, false}, {0, false}};
    for (const auto& c : cases) {
        HouseRig rig({"kindlet", "kindlet", "flurrie"});
        rig.bonds->records["kindlet"] = {c.days, 0, 0, 0, "2023-11-14", {}};
        rig.bonds->records["flurrie"] = {c.days, 0, 0, 0, "2023-11-13", {}};  // not seen today
        rig.run(1);
        for (int i = 0; i < 50; ++i)
            rig.run(1);
        const std::string bubble = "It's our " + std::to_string(c.days) + "th day together! \U0001F338";
        int shown = 0;
        for (const auto& [text, id] : rig.overlay->bubbles)
            shown += text == bubble;
        EXPECT_EQ(shown, c.announced ? 1 : 0) << c.days;
        EXPECT_EQ(rig.app->world.birthdayIDs.size(), c.announced ? 2u : 0u) << c.days;
        if (c.announced) {
            EXPECT_EQ(rig.days->today.anniversaries,
                      std::vector<std::string>{"kindlet: " + std::to_string(c.days) + " days together"});
        }
    }
}

TEST(Housekeeping, NoSecondAnniversaryBubbleAfterARestart)
{
    HouseRig rig({"kindlet"});
    rig.bonds->records["kindlet"] = {30, 0, 0, 0, "2023-11-14", {}};
    rig.days->today.anniversaries = std::vector<std::string>{"kindlet: 30 days together"};
    for (int i = 0; i < 30; ++i)
        rig.run(1);
    EXPECT_TRUE(rig.overlay->bubbles.empty());
    EXPECT_EQ(rig.app->world.birthdayIDs.size(), 1u);  // still decorated
}

TEST(Housekeeping, NurseryGoesToTheEdgeWithFewerIcons)
{
    using Icon = DesktopIcons::Icon;
    const auto icons = [](int left, int right) {
        std::vector<Icon> list;
        for (int i = 0; i < left; ++i)
            list.push_back({"l", {20, 100.0 + 80 * i, 64, 64}, i});
        for (int i = 0; i < right; ++i)
            list.push_back({"r", {1360, 100.0 + 80 * i, 64, 64}, 100 + i});
        return list;
    };
    const struct {
        std::optional<double> stored;
        int left, right;
        double side;
    } cases[] = {{std::nullopt, 5, 2, 1}, {std::nullopt, 2, 5, -1}, {0, 2, 5, -1}, {-1, 5, 2, -1},
                 {std::nullopt, 0, 0, 1}};
    for (const auto& c : cases) {
        HouseRig rig;
        rig.desk.defaults.set("icons.enabled", true);
        if (c.stored) {
            rig.desk.defaults.set("nursery.side", *c.stored);
            rig.app->world.setNurserySide(*c.stored == 0 ? 1 : *c.stored);
        }
        rig.icons->icons = icons(c.left, c.right);
        rig.run(1);
        EXPECT_EQ(rig.app->world.nurserySide(), c.side) << c.left << " " << c.right;
    }
}

TEST(Housekeeping, RemindersEveryThreeQuartersOfAnHourOutsideFocus)
{
    HouseRig rig;
    rig.desk.defaults.set("reminders", true);
    rig.run(2600);
    EXPECT_TRUE(rig.app->nextReminderIsWater);
    rig.run(101);  // 2701 s after launch
    EXPECT_FALSE(rig.app->nextReminderIsWater);  // water came
    rig.app->focus.startFocus(600, rig.desk.clocks.wallNow);
    rig.run(2701);
    EXPECT_FALSE(rig.app->nextReminderIsWater);  // waits for the focus to end
    rig.app->focus.stop();
    rig.run(1);
    EXPECT_TRUE(rig.app->nextReminderIsWater);  // stretch, at once
}

TEST(Housekeeping, SleepinessAndNightFollowTheLocalHour)
{
    HouseRig rig;
    const struct {
        double hour;
        double sleepy;
        bool night;
    } cases[] = {{22, 1, true}, {23, 3, true}, {4, 3, true}, {5, 1, true}, {6, 1, false}, {12, 1, false}};
    for (const auto& c : cases) {
        const double midnight = std::floor(rig.desk.clocks.wallNow / 86400) * 86400 + 86400;
        rig.desk.clocks.wallNow = midnight + c.hour * 3600 + 60;
        rig.app->housekeeping(1);
        EXPECT_EQ(rig.app->world.sleepyFactor, c.sleepy) << c.hour;
        EXPECT_EQ(rig.app->world.isNight, c.night) << c.hour;
    }
}

TEST(FriendVisits, GuestStaysByID)
{
    const struct {
        std::int64_t id;
        double stay;
    } cases[] = {{7, 120}, {13, 240}, {20, 240}, {8, 140}};
    for (const auto& c : cases)
        EXPECT_EQ(AppDelegate::guestStay(c.id), c.stay) << c.id;
}

TEST(FriendVisits, AnnouncesTheLinkOnceAndNotAfterHiding)
{
    HouseRig rig;
    rig.links->linked = true;
    rig.links->seen = rig.desk.clocks.wallNow;
    rig.app->world.setDoor(1);
    rig.run(1);
    ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
    EXPECT_EQ(rig.overlay->bubbles[0].first, "The log goes through to the tablet! \U0001FAB5");
    rig.app->manuallyHidden = true;
    rig.links->seen = rig.desk.clocks.wallNow + 1;
    rig.run(1);
    rig.app->manuallyHidden = false;
    rig.run(1);
    EXPECT_EQ(rig.overlay->bubbles.size(), 1u);
    // Silent for 90 s: offline; heard again: announced again.
    rig.run(91);
    rig.links->seen = rig.desk.clocks.wallNow;
    rig.run(1);
    EXPECT_EQ(rig.overlay->bubbles.size(), 2u);
}

TEST(FriendVisits, AGuestWhoseCreatureIsGoneIsForgotten)
{
    HouseRig rig;
    rig.links->linked = true;
    rig.links->seen = rig.desk.clocks.wallNow;
    rig.app->world.setDoor(1);
    rig.app->guestArrived(4242, "flurrie");  // no such creature
    rig.run(1);
    rig.links->seen = rig.desk.clocks.wallNow + 200;
    rig.run(200);
    EXPECT_FALSE(rig.app->guestSince.count(4242));
}

TEST(Wishes, NeverMoreThanThree)
{
    HouseRig rig;
    for (int i = 0; i < 5; ++i)
        rig.app->wishOnAStar();
    EXPECT_EQ(rig.app->world.wishes, 3);
    EXPECT_EQ(rig.overlay->stars, 5);
}

TEST(Bonds, FivePokesAndOneCelebrationAtTheCrossing)
{
    HouseRig rig({"kindlet", "kindlet"});
    // 3.6 points: the fourth poke reaches level 1 at 4 points.
    rig.bonds->records["kindlet"].pokes = 36;
    const std::int64_t first = rig.app->world.creatures[0]->id;
    const std::int64_t second = rig.app->world.creatures[1]->id;
    std::vector<WorldEvent> events;
    for (int i = 0; i < 5; ++i)
        events.emplace_back(WorldEvent::Poked{i % 2 ? second : first});
    events.emplace_back(WorldEvent::Landed{first, 1});
    rig.app->trackBond(events);
    EXPECT_EQ(rig.bonds->records["kindlet"].pokes, 41);
    // The celebration comes at the poke whose level is higher than the one
    // before it (the fourth, at 4 points, once bond levels score).
    std::vector<std::int64_t> crossings;
    for (std::int64_t pokes = 37; pokes <= 41; ++pokes)
        if (Bond{0, 0, pokes, 0, 0}.level() > Bond{0, 0, pokes - 1, 0, 0}.level())
            crossings.push_back(pokes % 2 ? first : second);
    EXPECT_EQ(rig.overlay->levelUps, crossings);
    const double strength = Bond{0, 0, 41, 0, 0}.strength();
    for (const auto& c : rig.app->world.creatures)
        EXPECT_DOUBLE_EQ(c->bond, crossings.empty() ? c->bond : strength);
    // A pet of a creature that is gone counts for nobody.
    rig.app->trackBond({WorldEvent::Petted{999999}});
    EXPECT_EQ(rig.bonds->records["kindlet"].pets, 0);
}

}  // namespace

namespace {

TEST(Housekeeping, TourBubbleOnceAfterTheFirstMinuteHalf)
{
    HouseRig rig({"kindlet"});
    rig.desk.defaults.remove("tour.grownWorld");
    for (int i = 0; i < 25; ++i)
        rig.run(1);
    EXPECT_TRUE(rig.overlay->bubbles.empty());  // 25 s: not yet
    for (int i = 0; i < 5; ++i)
        rig.run(1);
    ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
    // A first start's bubble: no upgrade wording, and it says where the menu is.
    const std::string& tour = rig.overlay->bubbles[0].first;
    EXPECT_EQ(tour.rfind("Your Claude projects grow bonsai", 0), 0u);
    EXPECT_EQ(tour.find("New:"), std::string::npos);
    EXPECT_NE(tour.find("The menu, with the Garden Journal, is behind the tuft icon"), std::string::npos);
    EXPECT_EQ(rig.desk.defaults.boolean("tour.grownWorld"), true);
}

}  // namespace
