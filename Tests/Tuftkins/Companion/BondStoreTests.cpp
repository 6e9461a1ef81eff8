#include "Companion/Companion.h"

#include "Defaults.h"
#include "Store/CompanionRecords.h"
#include "Store/StoredKeys.h"
#include "TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

struct BondRig {
    Defaults defaults;
    std::string today = "2026-03-01";
    BondStore make() { return BondStore(defaults, [this] { return today; }); }
};

TEST(BondStore, DaysCountOncePerLocalDay)
{
    BondRig rig;
    BondStore store = rig.make();
    store.markSeenToday("kindlet");
    EXPECT_EQ(store.bond("kindlet"), (Bond{.daysTogether = 1}));
    EXPECT_DOUBLE_EQ(*store.bond("kindlet").pointsToNext(), 2.5);
    store.markSeenToday("kindlet");
    store.markSeenToday("kindlet");
    EXPECT_EQ(store.daysTogether("kindlet"), 1);
    rig.today = "2026-03-02";
    store.markSeenToday("kindlet");
    EXPECT_EQ(store.daysTogether("kindlet"), 2);
    EXPECT_EQ(store.daysTogether("flurrie"), 0);
}

TEST(BondStore, AClockSetBackOverMidnightCountsNoDayAndTheNextMidnightNoSecond)
{
    BondRig rig;
    BondStore store = rig.make();
    rig.today = "2026-03-01";
    store.markSeenToday("kindlet");
    rig.today = "2026-03-02";
    store.markSeenToday("kindlet");
    ASSERT_EQ(store.daysTogether("kindlet"), 2);
    // An NTP step of an hour back, just after midnight.
    rig.today = "2026-03-01";
    store.markSeenToday("kindlet");
    EXPECT_EQ(store.daysTogether("kindlet"), 2);
    EXPECT_EQ(store.lastDay("kindlet"), "2026-03-02");
    // The same midnight again, an hour later.
    rig.today = "2026-03-02";
    store.markSeenToday("kindlet");
    EXPECT_EQ(store.daysTogether("kindlet"), 2);
    rig.today = "2026-03-03";
    store.markSeenToday("kindlet");
    EXPECT_EQ(store.daysTogether("kindlet"), 3);
}

TEST(BondStore, HoursAndPlacesAloneCostNoWriteAtRestButACountedPetDoes)
{
    TempFolder dir;
    Defaults defaults(dir.path() / "defaults.json", nullptr, 0);
    defaults.deferWrites();
    BondStore store(defaults, [] { return std::string("2026-03-01"); });
    store.markSeenToday("kindlet");
    store.save();
    defaults.flush();
    ASSERT_EQ(defaults.writes(), 1);
    for (int minute = 0; minute < 30; ++minute) {
        store.addHours("kindlet", 1.0 / 60);
        store.addSpot("kindlet", "the porch", 60);
        store.save();
        defaults.flush();
    }
    EXPECT_EQ(defaults.writes(), 1);
    EXPECT_NEAR(Records::decodeBonds(*defaults.find(StoredKeys::bonds))->records.at("kindlet").hours, 0.5, 1e-9);
    store.addPet("kindlet");
    store.save();
    defaults.flush();
    EXPECT_EQ(defaults.writes(), 2);
    Defaults reread(dir.path() / "defaults.json", nullptr, 0);
    const auto saved = Records::decodeBonds(*reread.find(StoredKeys::bonds))->records.at("kindlet");
    EXPECT_EQ(saved.pets, 1);
    EXPECT_NEAR(saved.hours, 0.5, 1e-9);
}

TEST(BondStore, SavesEveryMemberAndLoadsItBack)
{
    BondRig rig;
    {
        BondStore store = rig.make();
        store.markSeenToday("kindlet");
        store.addPet("kindlet");
        store.addPoke("kindlet");
        store.addFocusSession("kindlet");
        store.addHours("kindlet", 0.25);
        store.addSpot("kindlet", "the porch", 12);
        store.save();
    }
    const json stored = *rig.defaults.find(StoredKeys::bonds);
    EXPECT_EQ(stored, json::parse(R"({"kindlet":{"days":1,"pets":1,"pokes":1,"focus":1,"hours":0.25,
        "lastDay":"2026-03-01","spots":{"the porch":12.0}}})"));
    BondStore again = rig.make();
    EXPECT_EQ(again.bond("kindlet"), (Bond{1, 1, 1, 0.25, 1}));
    EXPECT_EQ(again.favouriteSpot("kindlet"), "the porch");
}

TEST(BondStore, AnUnreadableValueCostsOnlyItselfAndIsKeptAside)
{
    struct Case {
        const char* stored;
        std::int64_t kindletDays;
        std::int64_t kindletPets;
        bool flurrieRead;
        bool keptAside;
    };
    // flurrie's record is always readable; something of kindlet's sometimes is not.
    const std::vector<Case> cases{
        {R"({"kindlet":{"days":3,"pets":2},"flurrie":{"days":5}})", 3, 2, true, false},
        {R"({"kindlet":{"days":"3","pets":2},"flurrie":{"days":5}})", 0, 2, true, true},
        {R"({"kindlet":{"days":30,"pets":"many","lastDay":"2026-02-28"},"flurrie":{"days":5}})", 30, 0, true, true},
        {R"({"kindlet":{"days":30,"pets":2,"hours":"long","lastDay":7},"flurrie":{"days":5}})", 30, 2, true, true},
        {R"({"kindlet":{"days":3,"pets":2,"spots":{"a":"x"}},"flurrie":{"days":5}})", 3, 2, true, true},
        {R"({"kindlet":{"days":3,"pets":2,"spots":[1]},"flurrie":{"days":5}})", 3, 2, true, true},
        {R"({"kindlet":{"days":3.5,"pets":2},"flurrie":{"days":5}})", 0, 2, true, true},
        {R"({"kindlet":7,"flurrie":{"days":5}})", 0, 0, true, true},
        {R"([1,2])", 0, 0, false, true},
        {R"("bonds")", 0, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        BondRig rig;
        const json stored = json::parse(c.stored);
        rig.defaults.set(StoredKeys::bonds, stored);
        BondStore store = rig.make();
        EXPECT_EQ(store.daysTogether("kindlet"), c.kindletDays);
        EXPECT_EQ(store.bond("kindlet").pets, c.kindletPets);
        EXPECT_EQ(store.daysTogether("flurrie"), c.flurrieRead ? 5 : 0);
        EXPECT_EQ(store.favouriteSpot("kindlet"), std::nullopt);
        // What did not read is kept before any save can write over it.
        const json* aside = rig.defaults.find("bonds.v1.bad");
        if (!c.keptAside) {
            EXPECT_EQ(aside, nullptr);
        } else {
            ASSERT_NE(aside, nullptr);
            EXPECT_EQ(*aside, stored);
        }
        // An empty lastDay: the next mark counts a day.
        store.markSeenToday("kindlet");
        EXPECT_EQ(store.daysTogether("kindlet"), c.kindletDays + 1);
        // The next save writes what was read and the day just counted.
        store.save();
        const auto saved = Records::decodeBonds(*rig.defaults.find(StoredKeys::bonds));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->skipped, 0);
        EXPECT_EQ(saved->records.count("flurrie"), c.flurrieRead ? 1u : 0u);
        EXPECT_EQ(saved->records.at("kindlet").days, c.kindletDays + 1);
    }
}

TEST(BondStore, FavouriteSpotIsTheLongestStay)
{
    BondStore store;
    store.addSpot("kindlet", "a", 10);
    store.addSpot("kindlet", "b", 30);
    store.addSpot("kindlet", "a", 5);
    EXPECT_EQ(store.favouriteSpot("kindlet"), "b");
    EXPECT_EQ(store.favouriteSpot("flurrie"), std::nullopt);
}

TEST(BondStore, PetsAndPokesRaiseLevelsOncePerCrossing)
{
    BondStore store;
    const auto speciesOf = [](std::int64_t id) -> std::optional<std::string> {
        if (id == 1)
            return "kindlet";
        return std::nullopt;
    };
    std::vector<WorldEvent> events;
    for (int i = 0; i < 9; ++i)
        events.emplace_back(WorldEvent::Petted{1});
    events.emplace_back(WorldEvent::Petted{7});  // a creature that is gone
    EXPECT_TRUE(store.track(events, speciesOf).empty());
    // 3.6 points; a poke and a pet more cross 4.0 once.
    const auto ups = store.track({WorldEvent::Poked{1}, WorldEvent::Petted{1}, WorldEvent::Poked{1},
                                  WorldEvent::FellAsleep{1}},
                                 speciesOf);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0], (BondStore::LevelUp{1, "kindlet", 0.25}));
    EXPECT_EQ(store.bond("kindlet"), (Bond{.pets = 10, .pokes = 2}));
}

}  // namespace
