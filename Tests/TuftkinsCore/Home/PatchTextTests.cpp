#include "Engine/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Crop = PatchPlot::Crop;

TEST(PatchText, WritesShortestNumbersWithAPointOnWholeValues)
{
    World world(1);
    world.vegPatch = {PatchPlot{Crop::carrot, 0.5, 1}, PatchPlot{}, PatchPlot{Crop::tomato, 0, 0.25}};
    EXPECT_EQ(world.patchSaved(), "carrot:0.5:1.0,-,tomato:0.0:0.25");
    world.vegPatch[1] = PatchPlot{Crop::peas, 0.00001, 0.1};
    EXPECT_EQ(world.patchSaved(), "carrot:0.5:1.0,peas:1e-05:0.1,tomato:0.0:0.25");
}

TEST(PatchText, ReadsBackWhatItWrote)
{
    World world(1);
    world.vegPatch = {PatchPlot{Crop::radish, 0.1 + 0.2, 0.7}, PatchPlot{Crop::pumpkin, 1, 0.00001}, PatchPlot{}};
    const auto before = world.vegPatch;
    const std::string text = world.patchSaved();
    world.vegPatch = std::vector<PatchPlot>(3);
    world.setPatchSaved(text);
    EXPECT_EQ(world.vegPatch, before);
}

TEST(PatchText, ReadsLenientlyPlotByPlot)
{
    struct Case {
        std::string text;
        PatchPlot first;
    };
    const std::vector<Case> cases{
        {"carrot:2:-1", PatchPlot{Crop::carrot, 1, 0}},     // clamped into 0...1
        {"carrot::0.5", PatchPlot{}},                       // two pieces once the empty one is dropped
        {"beet:0.5:0.5", PatchPlot{}},                      // no such crop
        {"Carrot:0.5:0.5", PatchPlot{}},                    // names are exact
        {"carrot:0.5x:0.5", PatchPlot{}},                   // not a whole number
        {"carrot: 0.5:0.5", PatchPlot{}},                   // no leading space
        {"carrot:nan:0.5", PatchPlot{}},                    // not a finite number
        {"carrot:0.5:0.5:1", PatchPlot{}},                  // four pieces
        {"-", PatchPlot{}},
        {"peas:0.25:1e-1", PatchPlot{Crop::peas, 0.25, 0.1}},
    };
    for (const Case& c : cases) {
        World world(1);
        world.vegPatch = {PatchPlot{Crop::tomato, 0.5, 0.5}, PatchPlot{}, PatchPlot{}};
        world.setPatchSaved(c.text);
        EXPECT_EQ(world.vegPatch[0], c.first) << c.text;
    }
}

TEST(PatchText, FewerPiecesEmptyTheRestAndExtraPiecesAreIgnored)
{
    World world(1);
    world.vegPatch = std::vector<PatchPlot>(3, PatchPlot{Crop::peas, 0.5, 0.5});
    world.setPatchSaved("radish:0.5:0.5");
    EXPECT_EQ(world.vegPatch[0], (PatchPlot{Crop::radish, 0.5, 0.5}));
    EXPECT_EQ(world.vegPatch[1], PatchPlot{});
    EXPECT_EQ(world.vegPatch[2], PatchPlot{});

    world.setPatchSaved("-,-,-,carrot:1:1,carrot:1:1");
    EXPECT_EQ(world.vegPatch.size(), 3u);
}

TEST(SeedTinText, HomeCropsLeadAndFriendsFollowInOrder)
{
    World world(1);
    world.setSeedTinSaved("tomato,carrot,,tomato");
    EXPECT_EQ(world.seedTin, (std::vector<Crop>{Crop::carrot, Crop::radish, Crop::peas, Crop::tomato}));
    EXPECT_EQ(world.seedTinSaved(), "carrot,radish,peas,tomato");

    world.setSeedTinSaved("");
    EXPECT_EQ(world.seedTin, (std::vector<Crop>{Crop::carrot, Crop::radish, Crop::peas}));

    world.seedTin.clear();
    EXPECT_EQ(world.seedTinSaved(), "");

    world.setSeedTinSaved("beet,pumpkin,Strawberry,strawberry");
    EXPECT_EQ(world.seedTin,
              (std::vector<Crop>{Crop::carrot, Crop::radish, Crop::peas, Crop::pumpkin, Crop::strawberry}));
}

}  // namespace
