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

TEST(BringOut, KeepsLoadedSpeciesInOrderWithRepeats)
{
    const std::set<std::string> loaded{"kindlet", "flurrie", "dandelet", "zephyr"};
    EXPECT_EQ(Roster::toBringOut({"kindlet", "nope", "kindlet", "zephyr"}, loaded, {}, {}),
              (List{"kindlet", "kindlet", "zephyr"}));
    EXPECT_EQ(Roster::toBringOut({"nope"}, loaded, {}, {}), (List{"kindlet", "flurrie", "dandelet"}));
    EXPECT_EQ(Roster::toBringOut({}, {"zephyr", "bramble"}, {}, {}), (List{"bramble"}));
}

TEST(BringOut, TakesCreaturesAwayOffByCount)
{
    const std::set<std::string> loaded{"kindlet", "flurrie", "dandelet"};
    EXPECT_EQ(Roster::toBringOut({"kindlet", "kindlet", "flurrie"}, loaded, {"kindlet"}, {}),
              (List{"kindlet", "flurrie"}));
    EXPECT_EQ(Roster::toBringOut({"kindlet", "kindlet", "flurrie"}, loaded, {"kindlet"}, {"kindlet", "flurrie"}),
              (List{"kindlet", "flurrie", "dandelet"}));  // everyone away: the default troupe
    EXPECT_EQ(Roster::toBringOut({"flurrie", "kindlet"}, loaded, {}, {"kindlet"}), (List{"flurrie"}));
}

}  // namespace
