#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view okTrue = R"({"ok":true})";

struct Dispatch : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};

    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }
};

TEST(ControlPath, TrimsSlashesAndLowerCases)
{
    EXPECT_EQ(ControlDispatcher::normalisedPath("/STATUS/"), "status");
    EXPECT_EQ(ControlDispatcher::normalisedPath("//Chat/Send//"), "chat/send");
    EXPECT_EQ(ControlDispatcher::normalisedPath("///"), "");
    EXPECT_EQ(ControlDispatcher::normalisedPath(""), "");
}

TEST_F(Dispatch, StatusAndMcpAnswerAnyMethod)
{
    for (const char* method : {"GET", "POST", "PUT"}) {
        const auto status = dispatcher.handleControl(method, "/STATUS/", {});
        EXPECT_EQ(status.status, 200);
        EXPECT_EQ(status.body.substr(0, 25), R"({"ok":true,"tuftkins":[],)");
        const auto mcp = dispatcher.handleControl(method, "mcp", {{"q", "1"}});
        EXPECT_EQ(mcp, host.mcpReply);
    }
    EXPECT_EQ(host.mcpCalls.size(), 3u);
    EXPECT_EQ(host.mcpCalls.front(), (ControlQuery{{"q", "1"}}));
}

TEST_F(Dispatch, EveryOtherPathNeedsPost)
{
    for (const char* path : {"focus", "say", "wave", "no-such-thing", ""}) {
        const auto reply = dispatcher.handleControl("GET", path, {});
        EXPECT_EQ(reply, (ControlReply{405, R"({"ok":false,"error":"use POST"})"})) << path;
    }
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(Dispatch, UnknownPathsAnswerNotFound)
{
    for (const char* path : {"no-such-thing", "", "status/x", "chat", "wave/now"})
        EXPECT_EQ(post(path), (ControlReply{404, R"({"ok":false,"error":"unknown action"})"})) << path;
}

TEST_F(Dispatch, MorningCardIsRoutedWhateverItsCase)
{
    for (const char* path : {"morningcard", "/MORNINGCARD/", "MorningCard"})
        EXPECT_EQ(post(path).status, 409) << path;
    EXPECT_EQ(host.morningCards, 3);
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(Dispatch, SignalNamesAreAnimatedSuccess)
{
    for (const char* path : {"pass", "fail", "done", "dance", "wave", "sleep", "wake", "special", "water", "WAVE",
                             "/Dance/"}) {
        host.rates.clear();
        EXPECT_EQ(post(path), (ControlReply{200, std::string(okTrue)})) << path;
        EXPECT_EQ(host.rates, std::vector<double>{60}) << path;
    }
}

TEST_F(Dispatch, BuildingCommandsSayWhyNothingStarted)
{
    struct Row {
        const char* path;
        const char* error;
    };
    for (const Row row : {Row{"stairs", "nowhere to build up to: a Tuftkin standing on a floor or window needs "
                                        "another window's top 90 to 480 points above it, with room beside it"},
                          Row{"cart", "no window wide enough for a rail (420 points or more along the top, with "
                                      "nobody free)"},
                          Row{"boost", "no pair free near a window just out of jumping reach"}}) {
        EXPECT_EQ(post(row.path), (ControlReply{409, std::string(R"({"ok":false,"error":")") + row.error + R"("})"}))
            << row.path;
    }
    EXPECT_TRUE(host.rates.empty());
    EXPECT_EQ(host.model.nextStairAt, 0);  // the command lifts the wait even when it fails
}

TEST_F(Dispatch, ReactMapsNamesToMachineSignals)
{
    for (const char* name : {"screenshot", "battery", "plugged", "offline", "online", "meeting", "bedtime",
                             "hungry", "fed", "music", "distracted", "back"}) {
        host.rates.clear();
        EXPECT_EQ(post("react", {{"name", name}}), (ControlReply{200, std::string(okTrue)})) << name;
        EXPECT_EQ(host.rates, std::vector<double>{60});
    }
    EXPECT_EQ(host.meetingTitles, std::vector<std::string>{"Team sync"});

    const ControlReply refused{400, R"({"ok":false,"error":"name must be screenshot, battery, plugged, offline, )"
                                    R"(online, meeting, bedtime, hungry, fed, music, distracted or back"})"};
    host.rates.clear();
    EXPECT_EQ(post("react", {{"name", "Battery"}}), refused);
    EXPECT_EQ(post("react", {{"name", "battery "}}), refused);
    EXPECT_EQ(post("react"), refused);
    EXPECT_TRUE(host.rates.empty());
}

TEST(ControlReact, NamesSendTheirMachineSignals)
{
    using S = MachineSignal;
    const std::vector<std::pair<std::string, MachineSignal>> cases{
        {"screenshot", S::Screenshot{}}, {"battery", S::BatteryLow{9}}, {"plugged", S::PluggedIn{}},
        {"offline", S::Offline{}},       {"online", S::Online{}},        {"meeting", S::MeetingSoon{}},
        {"bedtime", S::LateNight{}},     {"hungry", S::Hungry{}},        {"fed", S::Fed{}},
        {"music", S::Music{}},           {"distracted", S::Distracted{}}, {"back", S::FocusBack{}},
    };
    for (const auto& [name, signal] : cases)
        EXPECT_EQ(ControlDispatcher::reactSignal(name), signal) << name;
    EXPECT_EQ(ControlDispatcher::reactSignal("Battery"), std::nullopt);
    EXPECT_EQ(ControlDispatcher::reactSignal(""), std::nullopt);
}

TEST(ControlHobby, ChoicesAreOpenUnlessGivenAndShelfHasThreeValues)
{
    using Ask = ControlDispatcher::HobbyAsk;
    EXPECT_EQ(ControlDispatcher::hobbyAsk({}), (Ask{}));
    EXPECT_EQ(ControlDispatcher::hobbyAsk({{"craft", "garden"}, {"shelf", "1"}, {"style", "snail"}}),
              (Ask{Craft::garden, true, ShelfStyle::snail}));
    // "0" asks for a hobby off the windows, which differs from leaving it out.
    EXPECT_EQ(ControlDispatcher::hobbyAsk({{"shelf", "0"}}), (Ask{std::nullopt, false, std::nullopt}));
    EXPECT_EQ(ControlDispatcher::hobbyAsk({{"shelf", ""}}), (Ask{std::nullopt, false, std::nullopt}));
    EXPECT_EQ(ControlDispatcher::hobbyAsk({{"craft", "pottery"}, {"style", "Plank"}}), (Ask{}));
}

TEST_F(Dispatch, HobbyWithoutAFreeCreatureIsAConflict)
{
    EXPECT_EQ(post("hobby", {{"craft", "garden"}, {"shelf", "0"}, {"style", "snail"}}),
              (ControlReply{409, R"({"ok":false,"error":"no free Tuftkin on the floor or a window"})"}));
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(Dispatch, ClaudeNotesTheAgentThenHandsEverythingToTheBuddy)
{
    host.model.claudeAround = false;
    const ControlQuery query{{"event", "start"}, {"session", "abc"}, {"_body", "x"}};
    EXPECT_EQ(post("claude", query), host.buddyReply);
    EXPECT_EQ(host.stored.at("claude.lastSeen"), host.now);
    EXPECT_TRUE(host.model.claudeAround);
    EXPECT_EQ(host.buddyCalls, std::vector<ControlQuery>{query});
    EXPECT_EQ(host.trail, (std::vector<std::string>{"store claude.lastSeen", "buddy (agent around)", "schedule"}));
    EXPECT_EQ(host.rates, std::vector<double>{60});
}

TEST_F(Dispatch, SayNeedsTextAndSomeoneToSayIt)
{
    const ControlReply required{400, R"({"ok":false,"error":"text is required"})"};
    EXPECT_EQ(post("say"), required);
    EXPECT_EQ(post("say", {{"text", " \t "}}), required);
    // Nobody out: no event reaches the overlay and no bubble shows.
    EXPECT_EQ(post("say", {{"text", "hello"}}), (ControlReply{409, R"({"ok":false,"error":"no Tuftkins are out"})"}));
    EXPECT_TRUE(host.trail.empty());
    // The text reaches the cleaning as it was sent, "+" and escapes included.
    post("say", {{"text", "a+b%20c"}});
    EXPECT_EQ(host.spoken.back(), "a+b%20c");
}

TEST(ControlSay, BubbleSecondsAreClampedWithADefault)
{
    const std::vector<std::pair<std::optional<std::string>, double>> cases{
        {std::nullopt, 8}, {"soon", 8}, {"0.5", 2}, {"600", 60}, {"12.5", 12.5}, {"-4", 2}, {"nan", 8}, {"inf", 60},
    };
    for (const auto& [value, seconds] : cases) {
        ControlQuery q;
        if (value)
            q["seconds"] = *value;
        EXPECT_EQ(ControlDispatcher::bubbleSeconds(q), seconds) << value.value_or("missing");
    }
}

}  // namespace
