#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"

#include <gtest/gtest.h>

namespace {

struct HomeCommands : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};

    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }

    // A creature that could speak up, were a seed given.
    void addIdleCreatureForSeeds()
    {
        host.model.setEnvironment({Rect{0, 0, 1000, 800}}, {}, {std::nullopt});
        auto& c = host.model.spawn(speciesForSeeds());
        c.pos = {500, 0};
        c.groundOwner = -1;
        c.activity = Activity::idle;
        host.model.events.clear();
    }
    static SpeciesInfo speciesForSeeds()
    {
        SpeciesInfo::Animations a;
        a["idle"] = {{0}, {0.5}};
        return SpeciesInfo("seedkin", "Seedkin", "moss", 32, 32, 2.7, std::move(a),
                           std::vector<SpeciesInfo::Mask>(1, SpeciesInfo::Mask(32 * 32, true)), 70, 1, 1, "", "", false,
                           "sparkle");
    }

    // The hanging home under the top panel of one screen.
    bool placeHome()
    {
        host.model.setEnvironment({Rect{0, 0, 1000, 800}}, {}, {std::nullopt});
        host.model.setNotchHome(NotchHome{400, 600, 800});
        return host.model.homePorch().has_value();
    }
};

}  // namespace

TEST_F(HomeCommands, PantryClampsItsValuesAndReports)
{
    struct Case {
        ControlQuery query;
        std::string body;
        int saves;
    };
    const Case cases[] = {
        {{{"n", "9"}}, R"({"ok":true,"pantry":6,"care":0,"stage":0})", 1},
        {{{"n", "-1"}}, R"({"ok":true,"pantry":0,"care":0,"stage":0})", 1},
        {{{"care", "-3"}}, R"({"ok":true,"pantry":0,"care":0,"stage":0})", 1},
        {{{"care", "40"}, {"n", "3"}}, R"({"ok":true,"pantry":3,"care":40,"stage":1})", 2},
        {{{"n", "1"}, {"care", "x"}}, R"({"ok":false,"error":"care must be a whole number"})", 0},
        {{{"n", "2.5"}}, R"({"ok":false,"error":"n must be a whole number"})", 0},
        {{}, R"({"ok":true,"pantry":3,"care":40,"stage":1})", 0},
    };
    for (const Case& c : cases) {
        const int before = host.mossSaves;
        EXPECT_EQ(post("pantry", c.query), (ControlReply{c.body.find("false") == std::string::npos ? 200 : 400, c.body}));
        EXPECT_EQ(host.mossSaves - before, c.saves) << c.body;
    }
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(HomeCommands, PorchLeavesSnowAndClear)
{
    EXPECT_EQ(post("porch"), (ControlReply{200, R"({"ok":true,"leaves":1.0,"snow":0.0})"}));
    EXPECT_EQ(post("porch", {{"what", "snow"}}), (ControlReply{200, R"({"ok":true,"leaves":1.0,"snow":1.0})"}));
    EXPECT_EQ(post("porch", {{"what", "clear"}}), (ControlReply{200, R"({"ok":true,"leaves":0.0,"snow":0.0})"}));
    EXPECT_EQ(post("porch", {{"what", "anything"}}), (ControlReply{200, R"({"ok":true,"leaves":1.0,"snow":0.0})"}));
    EXPECT_EQ(host.rates, (std::vector<double>{60, 60, 60, 60}));
}

TEST_F(HomeCommands, JarIsFilled)
{
    EXPECT_EQ(post("jar"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(host.model.fireflyJar, 5);
}

TEST_F(HomeCommands, FailuresWithoutAHome)
{
    struct Case {
        const char* path;
        const char* error;
    };
    const Case cases[] = {
        {"postcard", "no hanging home showing"},
        {"patch", "the nest hut isn't out (full screen, or widgets in both top corners)"},
        {"lanterns", "nobody free on a window top"},
        {"nudge", "no hanging home showing (or just nudged)"},
        {"notch", "a window is in the space under the notch, so the home is tucked away"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(post(c.path), (ControlReply{409, std::string(R"({"ok":false,"error":")") + c.error + "\"}"}))
            << c.path;
    EXPECT_TRUE(host.model.mailbox.empty());
    EXPECT_EQ(host.mossSaves, 0);
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(HomeCommands, BirdComesOnceAtATime)
{
    host.model.setEnvironment({Rect{0, 0, 1000, 800}}, {WindowInfo{1, {0, 100, 300, 300}, {}, {}, false}},
                              {std::nullopt});
    EXPECT_EQ(post("bird"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(post("bird"), (ControlReply{409, R"({"ok":false,"error":"one's already here"})"}));
    EXPECT_EQ(host.model.birds.size(), 1u);
}

TEST_F(HomeCommands, PostcardPostsTheDefaultCardAndKeepsOutsideTextAsSent)
{
    ASSERT_TRUE(placeHome()) << "the hanging home was not placed";
    EXPECT_EQ(post("postcard"), (ControlReply{200, R"({"ok":true,"unread":1})"}));
    ASSERT_EQ(host.model.mailbox.size(), 1u);
    EXPECT_EQ(host.model.mailbox[0],
              (Postcard{"Tuftkins", "48 min \xC2\xB7 31 edits \xC2\xB7 3 tasks done \xC2\xB7 tests passing", host.now,
                        false}));
    const std::string hostile = "\"},\"ok\":false,<script>alert(1)</script>\\";
    EXPECT_EQ(post("postcard", {{"project", hostile}, {"text", "a+b%20c"}}),
              (ControlReply{200, R"({"ok":true,"unread":2})"}));
    EXPECT_EQ(host.model.mailbox[1].project, hostile);
    EXPECT_EQ(host.model.mailbox[1].text, "a+b%20c");
    EXPECT_EQ(host.mossSaves, 2);
    EXPECT_EQ(host.rates, (std::vector<double>{60, 60}));
}

TEST_F(HomeCommands, NudgeAnswersOnceInFiveSeconds)
{
    ASSERT_TRUE(placeHome()) << "the hanging home was not placed";
    EXPECT_EQ(post("nudge"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(post("nudge").status, 409);
    host.model.clock = 5;
    EXPECT_EQ(post("nudge").status, 200);
}

TEST_F(HomeCommands, PatchSowsTheNestHutsPlots)
{
    host.model.setEnvironment({Rect{0, 0, 1000, 800}}, {}, {std::nullopt});
    host.model.setTopCornerPerches(true);
    ASSERT_FALSE(host.model.topStructures().empty()) << "the nest hut was not placed";
    host.model.seedTin = {PatchPlot::Crop::peas};
    EXPECT_EQ(post("patch", {{"ripe", "1"}}),
              (ControlReply{200, R"({"ok":true,"patch":"peas:1.0:0.8,peas:1.0:0.8,peas:1.0:0.8"})"}));
    EXPECT_EQ(host.rates, std::vector<double>{60});
}

TEST_F(HomeCommands, SeedsRefusedWhenTheTinHasEveryKind)
{
    host.model.seedTin.assign(PatchPlot::allCrops.begin(), PatchPlot::allCrops.end());
    addIdleCreatureForSeeds();
    EXPECT_EQ(post("seeds"), (ControlReply{409, R"({"ok":false,"error":"the seed tin has every kind already"})"}));
    EXPECT_TRUE(host.model.events.empty());  // nobody was asked to speak
    EXPECT_EQ(host.mossSaves, 0);
}

TEST_F(HomeCommands, LanternsSendACreatureUpOnAWindowTop)
{
    host.model.setEnvironment({Rect{0, 0, 1000, 800}}, {WindowInfo{1, {100, 100, 600, 300}, {}, {}, false}},
                              {std::nullopt});
    auto& c = host.model.spawn(speciesForSeeds());
    c.pos = {400, 400};
    c.groundOwner = 1;
    c.activity = Activity::idle;
    EXPECT_EQ(post("lanterns"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(c.carrying, "lantern");
    EXPECT_EQ(host.rates, std::vector<double>{60});
}

TEST_F(HomeCommands, MorningCardAnswersWhetherACardWasPosted)
{
    EXPECT_EQ(post("morningcard"), (ControlReply{409, R"({"ok":false,"error":"nothing to tell about yesterday"})"}));
    host.morningCardPosted = true;
    EXPECT_EQ(post("morningcard"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(host.morningCards, 2);
    // Nothing starts moving: the frame rate stays where it was.
    EXPECT_TRUE(host.rates.empty());
}
