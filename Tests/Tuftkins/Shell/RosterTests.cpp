#include "Shell/Roster.h"

#include <gtest/gtest.h>

namespace {

using List = std::vector<std::string>;

TEST(SpawnArgument, SplitsAtCommasDroppingEmptyPieces)
{
    EXPECT_EQ(Roster::spawnArgument({"--spawn", "kindlet,,flurrie"}), (List{"kindlet", "flurrie"}));
    EXPECT_EQ(Roster::spawnArgument({"-x", "--spawn", " kindlet"}), (List{" kindlet"}));
    EXPECT_EQ(Roster::spawnArgument({"--spawn"}), std::nullopt);
    EXPECT_EQ(Roster::spawnArgument({}), std::nullopt);
}

List bringOut(const List& requested, const std::set<std::string>& loaded, const List& phone = {},
              const List& screen = {})
{
    return Roster::restore(requested, loaded, phone, screen).bringOut;
}

TEST(BringOut, KeepsLoadedSpeciesInOrderWithRepeats)
{
    const std::set<std::string> loaded{"kindlet", "flurrie", "dandelet", "zephyr"};
    EXPECT_EQ(bringOut({"kindlet", "nope", "kindlet", "zephyr"}, loaded), (List{"kindlet", "kindlet", "zephyr"}));
    EXPECT_EQ(bringOut({"nope"}, loaded), (List{"kindlet", "flurrie", "dandelet"}));
    EXPECT_EQ(bringOut({}, {"zephyr", "bramble"}), (List{"bramble"}));
}

TEST(BringOut, TakesCreaturesAwayOffByCount)
{
    const std::set<std::string> loaded{"kindlet", "flurrie", "dandelet"};
    EXPECT_EQ(bringOut({"kindlet", "kindlet", "flurrie"}, loaded, {"kindlet"}), (List{"kindlet", "flurrie"}));
    EXPECT_EQ(bringOut({"kindlet", "kindlet", "flurrie"}, loaded, {"kindlet"}, {"kindlet", "flurrie"}),
              (List{"kindlet", "flurrie", "dandelet"}));  // everyone away: the default troupe
    EXPECT_EQ(bringOut({"flurrie", "kindlet"}, loaded, {}, {"kindlet"}), (List{"flurrie"}));
}

// Species without their pack keep their places in the stored roster, also
// when the troupe out changes around them; one away is away, not waiting.
TEST(BringOut, SpeciesWithoutTheirPackWaitAtTheirPlaces)
{
    const std::set<std::string> loaded{"kindlet", "flurrie"};
    const auto restored = Roster::restore({"ghost", "kindlet", "ghost", "shade", "flurrie", "shade"}, loaded, {},
                                          {"shade"});
    EXPECT_EQ(restored.bringOut, (List{"kindlet", "flurrie"}));
    EXPECT_EQ(restored.waiting, (std::vector<Roster::Waiting>{{0, "ghost"}, {2, "ghost"}, {4, "shade"}}));
    EXPECT_EQ(Roster::withWaiting(restored.bringOut, restored.waiting),
              (List{"ghost", "kindlet", "ghost", "flurrie", "shade"}));
    EXPECT_EQ(Roster::withWaiting({}, restored.waiting), (List{"ghost", "ghost", "shade"}));
    EXPECT_EQ(Roster::withWaiting({"a", "b", "c", "d", "e"}, {{1, "x"}, {99, "y"}}),
              (List{"a", "x", "b", "c", "d", "e", "y"}));
}

TEST(BringOut, TheDefaultsStandInOnlyForSpeciesThatWait)
{
    const std::set<std::string> loaded{"kindlet", "flurrie", "dandelet"};
    struct Case {
        List requested;
        List phone;
        bool standIns;
    };
    const std::vector<Case> cases{
        {{"glimmer"}, {}, true},
        {{"glimmer", "kindlet"}, {}, false},
        {{}, {}, false},                          // a first start: the defaults are the roster
        {{"kindlet"}, {"kindlet"}, false},        // away, not waiting
        {{"glimmer", "kindlet"}, {"kindlet"}, true},
    };
    for (const Case& c : cases) {
        const auto restored = Roster::restore(c.requested, loaded, c.phone, {});
        EXPECT_EQ(restored.standIns, c.standIns) << ::testing::PrintToString(c.requested);
        EXPECT_FALSE(restored.bringOut.empty());
    }
}

}  // namespace
