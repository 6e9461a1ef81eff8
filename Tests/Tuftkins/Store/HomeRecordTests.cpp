#include "Store/HomeRecord.h"

#include "Defaults.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

json homeCardJson(const std::string& text)
{
    return {{"project", "p"}, {"text", text}, {"at", 5.0}, {"read", false}};
}

struct HomeRecordDesk {
    Defaults defaults;
    World world{1};
    std::vector<std::string> lines;
    void restore()
    {
        HomeRecord::restore(defaults, world, [this](const std::string& line) { lines.push_back(line); });
    }
};

}  // namespace

TEST(HomeRecord, OneBadCardCostsOnlyItselfAndTheStoredBoxIsKeptAside)
{
    HomeRecordDesk d;
    const json stored = json::array({homeCardJson("first"), {{"project", "p"}, {"text", 7}}, homeCardJson("third")});
    d.defaults.set("house.mail", stored);
    d.restore();
    ASSERT_EQ(d.world.mailbox.size(), 2u);
    EXPECT_EQ(d.world.mailbox[0].text, "first");
    EXPECT_EQ(d.world.mailbox[1].text, "third");
    EXPECT_EQ(*d.defaults.find("house.mail.bad"), stored);
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_NE(d.lines[0].find("house.mail: 1 card(s)"), std::string::npos) << d.lines[0];
}

TEST(HomeRecord, ValuesOfTheWrongKindAreKeptAsideAndTheRestRestored)
{
    HomeRecordDesk d;
    d.defaults.set({{"house.pantry", "lots"},
                    {"house.care", 12},
                    {"house.barrel", 0.75},
                    {"house.patch", "carrot:0.5:1.0,beet:0.5:0.5,-"},
                    {"house.mail", json::object()},
                    {"house.jar", true},
                    {"house.leaves", 0.5}});
    d.restore();
    EXPECT_EQ(d.world.pantry, 0);
    EXPECT_EQ(d.world.homeCare, 12);
    EXPECT_EQ(d.world.rainBarrel, 0.75);
    EXPECT_EQ(d.world.vegPatch[0], (PatchPlot{PatchPlot::Crop::carrot, 0.5, 1}));
    EXPECT_FALSE(d.world.vegPatch[1].crop);
    EXPECT_EQ(*d.defaults.find("house.pantry.bad"), "lots");
    EXPECT_EQ(*d.defaults.find("house.patch.bad"), "carrot:0.5:1.0,beet:0.5:0.5,-");
    EXPECT_EQ(*d.defaults.find("house.mail.bad"), json::object());
    EXPECT_EQ(*d.defaults.find("house.jar.bad"), true);
    EXPECT_FALSE(d.defaults.contains("house.care.bad"));
    EXPECT_FALSE(d.defaults.contains("house.leaves.bad"));
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0], "Tuftkins: stored home record had unreadable entries (house.pantry, house.patch: 1 "
                          "plot(s), house.mail, house.jar); kept them under <key>.bad");
}

TEST(HomeRecord, AGoodRecordRestoresQuietly)
{
    HomeRecordDesk d;
    d.defaults.set({{"house.pantry", 9},
                    {"house.care", -4},
                    {"house.barrel", 3.0},
                    {"house.patch", "-,-,tomato:1e-05:0.25"},
                    {"house.mail", json::array({homeCardJson("<b>\"hi\"</b>")})}});
    d.restore();
    EXPECT_EQ(d.world.pantry, World::pantryMax);
    EXPECT_EQ(d.world.homeCare, 0);
    EXPECT_EQ(d.world.rainBarrel, 1);
    EXPECT_EQ(d.world.vegPatch[2], (PatchPlot{PatchPlot::Crop::tomato, 1e-05, 0.25}));
    EXPECT_EQ(d.world.mailbox.at(0).text, "<b>\"hi\"</b>");
    EXPECT_TRUE(d.lines.empty());
    EXPECT_FALSE(d.defaults.contains("house.patch.bad"));
    EXPECT_FALSE(d.defaults.contains("house.mail.bad"));
}

TEST(HomeRecord, UnreadablePatchPiecesAreCounted)
{
    struct Case {
        const char* text;
        std::int64_t bad;
    };
    const Case cases[] = {{"", 0},  // nothing stored, nothing lost
                          {"-", 0},
                          {"-,-,-", 0},
                          {"carrot:0.5:1.0,-,tomato:2:-1", 0},
                          {"potato:0.5:0.5,Carrot:0.5:0.5,carrot:0.5", 3},
                          {"-,-,-,garbage", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HomeRecord::unreadablePatchPieces(c.text), c.bad) << c.text;
}
