#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct GroveCommand : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};

    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }
};

}  // namespace

TEST_F(GroveCommand, FeedingCreditsTheCountClampedAndSavesOnce)
{
    struct Case {
        std::optional<std::string> tasks;
        std::int64_t fed;
    };
    std::int64_t total = 0;
    for (const Case& c : {Case{std::nullopt, 1}, Case{"0", 1}, Case{"80", 50}, Case{"many", 1}, Case{"3", 3}}) {
        ControlQuery query;
        if (c.tasks)
            query["tasks"] = *c.tasks;
        const int savesBefore = host.groveSaves;
        total += c.fed;
        EXPECT_EQ(post("grove/feed", query),
                  (ControlReply{200, R"({"ok":true,"tasks":)" + std::to_string(total) + "}"}))
            << c.tasks.value_or("(none)");
        EXPECT_EQ(host.groveSaves, savesBefore + 1);
    }
    EXPECT_EQ(host.model.grove->tasks, total);
    EXPECT_TRUE(host.rates.empty());  // feeding does not raise the frame rate
}

TEST_F(GroveCommand, PlantNamesTheNewCornerPlant)
{
    host.model.screens = {screen0};
    const ControlReply reply = post("plant");
    ASSERT_TRUE(host.model.grove->featured);
    const Grove& g = *host.model.grove;
    const std::string kind(rawValue(g.plants.at(static_cast<std::size_t>(*g.featured)).kind));
    EXPECT_EQ(reply, (ControlReply{200, R"({"ok":true,"plant":")" + kind + "\"}"}));
    EXPECT_EQ(host.rates, std::vector<double>{60});
}

TEST_F(GroveCommand, TheMerchantComesOnce)
{
    EXPECT_EQ(post("merchant").status, 409);  // no screen: nowhere to come to
    host.model.screens = {screen0};
    EXPECT_EQ(post("merchant"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(post("merchant"), (ControlReply{409, R"({"ok":false,"error":"the merchant is already here"})"}));
}

TEST_F(GroveCommand, AskListsIdeasAndRefusesUnknownOnes)
{
    EXPECT_EQ(post("ask"), (ControlReply{200, "[]"}));
    addIdleCreature(host.model, 1, {100, 0});
    const ControlReply list = post("ask", {{"name", "TESTKIN"}});
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body.rfind(R"([{"tuftkin":"testkin","ideas":[)", 0), 0u) << list.body;
    EXPECT_EQ(post("ask", {{"name", "Testkin2"}}).body, "[]");

    EXPECT_EQ(post("ask", {{"idea", "wakeup"}}), (ControlReply{400, R"({"ok":false,"error":"unknown idea"})"}));
    EXPECT_EQ(post("ask", {{"idea", "wakeUp"}}),
              (ControlReply{409, R"({"ok":false,"error":"nobody can do that from where they are right now"})"}));
}

TEST_F(GroveCommand, FamilyBringsOutItsMembersByExactName)
{
    host.families["Moss folk"] = {"dandelet", "mossling"};
    host.addReply = 0;  // all out already
    EXPECT_EQ(post("family", {{"name", "Moss+folk"}}), (ControlReply{200, R"({"ok":true,"added":0})"}));
    EXPECT_EQ(host.added, (std::vector<std::vector<std::string>>{{"dandelet", "mossling"}}));
    for (const ControlQuery& q : {ControlQuery{{"name", "moss folk"}}, ControlQuery{}})
        EXPECT_EQ(post("family", q), (ControlReply{404, R"({"ok":false,"error":"no family by that name"})"}));
    EXPECT_EQ(host.added.size(), 1u);
}

TEST_F(GroveCommand, WishAndHomeReportWhatTheApplicationDid)
{
    EXPECT_EQ(post("wish"), (ControlReply{200, R"({"ok":true,"wish":"granted"})"}));
    EXPECT_EQ(host.wishes, 1);
    EXPECT_EQ(post("home"), (ControlReply{200, R"({"ok":true,"sent":0})"}));
    host.sendReply = 3;
    EXPECT_EQ(post("home"), (ControlReply{200, R"({"ok":true,"sent":3})"}));
}
