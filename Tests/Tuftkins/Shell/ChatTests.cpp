// The chat as the running application wires it: the state document the chat
// page reads, a message sent through the control interface and answered in a
// bubble, and tuftkins: links.

#include "Shell/ShellFixture.h"

#include "TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace ShellTest;
using nlohmann::json;

namespace {

class ChatBubbleOverlay final : public OverlayController {
public:
    std::vector<std::pair<std::string, std::int64_t>> bubbles;
    std::vector<bool> hidden;
    void showBubble(const std::string& text, std::int64_t id, double) override { bubbles.emplace_back(text, id); }
    void setHidden(bool h) override { hidden.push_back(h); }
};

class RebuildCountingMenu final : public StatusMenu {
public:
    int rebuilds = 0;
    void rebuildMenu() override { ++rebuilds; }
};

class AnsweringNet final : public MessagesNet {
public:
    std::string text;
    std::vector<MessagesApi::Request> requests;
    void post(const MessagesApi::Request& request, Done done) override
    {
        requests.push_back(request);
        const json block{{"type", "text"}, {"text", text}};
        done({std::nullopt, 200, json{{"content", json::array({block})}}.dump()});
    }
};

struct ChatRig {
    Desk desk;
    ChatBubbleOverlay* overlay = nullptr;
    AnsweringNet* net = nullptr;
    RebuildCountingMenu* menu = nullptr;
    std::vector<std::function<void()>> soon;
    std::vector<std::string> opened;
    std::unique_ptr<AppDelegate> app;

    explicit ChatRig(std::unique_ptr<SecretStore> secrets = nullptr)
    {
        AppServices s;
        s.secrets = std::move(secrets);
        s.makeOverlay = [this](World&, const SpriteLibrary::SpeciesByID&) {
            auto o = std::make_unique<ChatBubbleOverlay>();
            overlay = o.get();
            return o;
        };
        auto n = std::make_unique<AnsweringNet>();
        net = n.get();
        s.messagesNet = std::move(n);
        auto m = std::make_unique<RebuildCountingMenu>();
        menu = m.get();
        s.menu = std::move(m);
        s.soon = [this](std::function<void()> work) { soon.push_back(std::move(work)); };
        AppHost host = desk.host();
        host.openURL = [this](const std::string& url) { opened.push_back(url); };
        app = std::make_unique<AppDelegate>(std::move(host), std::move(s));
        app->setTimer(&desk.timer);
        app->applicationDidFinishLaunching();
        app->world.creatures.clear();
        app->addCreature("flurrie");
        app->addCreature("kindlet");
        app->addCreature("kindlet");
    }

    void runSoon()
    {
        auto work = std::move(soon);
        soon.clear();
        for (auto& w : work)
            w();
    }

    ControlReply post(const std::string& path, const ControlQuery& query)
    {
        return app->control.handleControl("POST", path, query);
    }

    json state(const ControlQuery& query = {})
    {
        const ControlReply r = post("chat/state", query);
        EXPECT_EQ(r.status, 200);
        return json::parse(r.body);
    }
};

std::vector<std::string> keysOf(const nlohmann::ordered_json& j)
{
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items())
        out.push_back(k);
    return out;
}

TEST(Chat, StateDocumentMembersInOrder)
{
    ChatRig rig;
    const auto doc = nlohmann::ordered_json::parse(rig.post("chat/state", {}).body);
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"ai", "problem", "me", "target", "tuftkins", "history", "day",
                                                     "answers", "keyNote", "keyFile"}));
    EXPECT_EQ(doc["target"], "flurrie");
    ASSERT_EQ(doc["tuftkins"].size(), 3u);
    EXPECT_EQ(keysOf(doc["tuftkins"][0]),
              (std::vector<std::string>{"id", "name", "nick", "bond", "element", "family", "familyName", "doing"}));
    EXPECT_EQ(doc["tuftkins"][1]["bond"], "New friend");
    EXPECT_EQ(keysOf(doc["day"]), (std::vector<std::string>{"focus", "streak", "plants", "seeds", "seedsTotal",
                                                            "claude"}));
    EXPECT_EQ(doc["day"]["seedsTotal"], 19);
    EXPECT_EQ(doc["ai"], false);

    EXPECT_EQ(rig.state({{"name", "KINDLET"}})["target"], "kindlet");
    const json unknown = rig.state({{"name", "nobody"}});
    EXPECT_EQ(unknown["target"], "");
    EXPECT_EQ(unknown["history"], json::array());
}

TEST(Chat, AMessageWithoutKeyIsAnsweredInABubbleByTheFirstOfItsSpecies)
{
    ChatRig rig;
    const std::int64_t firstKindlet = rig.app->world.creatures[1]->id;
    EXPECT_EQ(rig.post("chat/send", {{"name", "kindlet"}, {"_body", "thank you!"}}).status, 202);
    EXPECT_TRUE(rig.overlay->bubbles.empty());
    rig.runSoon();
    ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
    EXPECT_EQ(rig.overlay->bubbles[0].second, firstKindlet);
    const json doc = rig.state({{"name", "kindlet"}});
    ASSERT_EQ(doc["history"].size(), 2u);
    EXPECT_EQ(doc["history"][0], (json{{"role", "user"}, {"text", "thank you!"}}));
    EXPECT_EQ(doc["history"][1]["text"], rig.overlay->bubbles[0].first);
    EXPECT_EQ(doc["answers"], 1);
    EXPECT_EQ(rig.app->services.bonds->bond("kindlet").pets, 1);
    EXPECT_TRUE(rig.net->requests.empty());
}

TEST(Chat, LongAnswersAreCutForTheBubbleOnly)
{
    for (const std::size_t length : {118u, 119u}) {
        ChatRig rig;
        rig.app->companion->setKey("sk-test");
        rig.net->text = std::string(length, 'a');
        rig.post("chat/send", {{"_body", "tell me a story"}});
        ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
        EXPECT_EQ(rig.overlay->bubbles[0].first,
                  length == 118 ? std::string(118, 'a') : std::string(118, 'a') + "\u2026");
        EXPECT_EQ(rig.state()["history"][1]["text"], std::string(length, 'a'));
        EXPECT_EQ(rig.state()["ai"], true);
    }
}

TEST(Chat, WithoutAKeyringTheKeyIsKeptInAFileOnlyWhenTheUserAsks)
{
    TempFolder config;
    ChatRig rig(std::make_unique<KeyFileSecretStore>(
        std::make_unique<RunOnlySecretStore>("No keyring answered."), config.path() / "keys"));
    EXPECT_EQ(rig.state()["keyNote"], "No keyring answered.");
    EXPECT_EQ(rig.state()["keyFile"], "");

    EXPECT_EQ(rig.post("chat/key", {{"_body", "sk-ant-1"}}).status, 200);
    EXPECT_EQ(rig.state()["keyFile"], "");
    EXPECT_FALSE(std::filesystem::exists(config.path() / "keys"));

    EXPECT_EQ(rig.post("chat/key", {{"_body", "sk-ant-2"}, {"file", "1"}}),
              (ControlReply{200, R"({"ok":true,"ai":true})"}));
    const json doc = rig.state();
    EXPECT_EQ(doc["keyFile"], (config.path() / "keys" / "secrets.json").string());
    EXPECT_EQ(doc["keyNote"], "");
    // The page offers the file only while there is no keyring, and names it.
    EXPECT_NE(rig.app->chatPage().find("id=\"keyInFile\""), std::string::npos);

    EXPECT_EQ(rig.post("chat/key", {{"remove", "1"}}), (ControlReply{200, R"({"ok":true,"ai":false})"}));
    EXPECT_EQ(rig.state()["keyFile"], "");
}

TEST(Chat, LinksRunHarmlessCommandsAndRefuseTheRest)
{
    ChatRig rig;
    rig.app->companion->setKey("sk-keep");
    rig.app->schedule(2);
    rig.app->openLinks({"tuftkins://chat/key", "tuftkins://chat/send?_body=spend&name=kindlet",
                        "https://example.test/dance", "tuftkins://chat?name=KINDLET", "tuftkins://dance"});
    EXPECT_TRUE(rig.app->companion->hasKey());
    EXPECT_TRUE(rig.app->companion->history("kindlet").empty());
    EXPECT_EQ(rig.opened, (std::vector<std::string>{"http://127.0.0.1:47920/chat#kindlet"}));
    EXPECT_EQ(rig.app->currentRate, 60);
    std::size_t refused = 0;
    for (const auto& line : rig.desk.logLines)
        if (line.find("refused the link command") != std::string::npos)
            ++refused;
    EXPECT_EQ(refused, 2u);

    // The page is served with the sprite map; no creature, no target.
    rig.app->openLinks({"tuftkins://chat?name=nobody"});
    EXPECT_EQ(rig.opened.back(), "http://127.0.0.1:47920/chat#");
    EXPECT_NE(rig.app->chatPage().find("const pics = {"), std::string::npos);
}

// A species pack's folder name is the species id, and goes into the page's
// script: no "<" of it is written as itself, so no name can end the script
// or open a comment in it.
TEST(Chat, NoSpeciesNameChangesHowThePagesScriptIsRead)
{
    ChatRig rig;
    for (const char* id : {"<!--<script>", "a</script><b>"}) {
        LoadedSpecies loaded = ShellTest::species(id);
        loaded.frames = {Image::make(1, 1, {0xFF336699u})};
        rig.app->species.emplace(id, std::move(loaded));
        rig.app->addCreature(id);
    }
    const std::string page = rig.app->chatPage();
    const auto start = page.find("const pics = ");
    ASSERT_NE(start, std::string::npos);
    const auto end = page.find('\n', start);
    const std::string data = page.substr(start, end - start);
    EXPECT_EQ(data.find('<'), std::string::npos) << data.substr(0, 200);
    EXPECT_NE(data.find("\"\\u003c!--\\u003cscript>\":"), std::string::npos) << data.substr(0, 200);
    const auto pics = nlohmann::json::parse(data.substr(std::string("const pics = ").size(),
                                                        data.find_last_of('}') + 1 - std::string("const pics = ").size()));
    EXPECT_TRUE(pics.contains("<!--<script>"));
    EXPECT_TRUE(pics.contains("a</script><b>"));
}

// A creature of the rig standing free on the floor at x.
void standOnFloor(Creature& c, double x)
{
    c.pos = {x, 0};
    c.groundOwner = -1;
    c.activity = Activity::idle;
    c.job.reset();
}

// A job at work whose window box holds one thirsty plant.
Job thirstyBox()
{
    Job job(Craft::garden, Job::Kind::claude, std::nullopt, 1, 0);
    job.phase = Job::Phase::working;
    job.garden.plants = {Plant{.kind = PlantKind::daisy, .growth = 0.5, .water = 0.1}};
    return job;
}

TEST(Chat, EachActionOfAnAnswerIsCarriedOut)
{
    struct Case {
        std::string name;
        std::string action;
        std::function<void(ChatRig&)> arrange;
        std::function<void(ChatRig&)> check;
    };
    const auto creature = [](ChatRig& rig, std::size_t i) -> Creature& { return *rig.app->world.creatures[i]; };
    const std::vector<Case> cases{
        {"focus starts the promised 25 minutes", "focus", [](ChatRig&) {},
         [](ChatRig& rig) {
             EXPECT_EQ(rig.app->focus.phase(), FocusTimer::Phase::focus);
             EXPECT_EQ(rig.app->focus.focusMinutes, 25);
             EXPECT_EQ(rig.app->focus.end(), rig.app->wallNow() + 25 * 60);
             EXPECT_GE(rig.menu->rebuilds, 1);
         }},
        {"hide hides the troupe as by hand", "hide", [](ChatRig&) {},
         [](ChatRig& rig) {
             EXPECT_TRUE(rig.app->manuallyHidden);
             EXPECT_TRUE(rig.app->presence.isHidden());
             EXPECT_EQ(rig.overlay->hidden, std::vector<bool>{true});
             EXPECT_GE(rig.menu->rebuilds, 1);
         }},
        {"water helps every worker's garden", "water",
         [&](ChatRig& rig) {
             creature(rig, 1).job = thirstyBox();
             creature(rig, 2).job = thirstyBox();
         },
         [&](ChatRig& rig) {
             EXPECT_EQ(creature(rig, 1).job->garden.plants[0]->water, 1);
             EXPECT_EQ(creature(rig, 2).job->garden.plants[0]->water, 1);
             EXPECT_FALSE(creature(rig, 0).job);
         }},
        {"garden: the speaker takes up the hobby", "garden",
         [&](ChatRig& rig) {
             for (std::size_t i = 0; i < 3; ++i)
                 standOnFloor(creature(rig, i), 200 + 400 * static_cast<double>(i));
         },
         [&](ChatRig& rig) {
             ASSERT_TRUE(creature(rig, 0).job);
             EXPECT_TRUE(creature(rig, 0).job->isHobby());
         }},
        {"garden: a speaker in the air leaves it to the one nearest the pointer", "garden",
         [&](ChatRig& rig) {
             standOnFloor(creature(rig, 1), 600);
             standOnFloor(creature(rig, 2), 1200);
             creature(rig, 0).activity = Activity::airborne;
             rig.app->world.cursor = Vec2{650, 0};
         },
         [&](ChatRig& rig) {
             EXPECT_FALSE(creature(rig, 0).job);
             ASSERT_TRUE(creature(rig, 1).job);
             EXPECT_TRUE(creature(rig, 1).job->isHobby());
             EXPECT_FALSE(creature(rig, 2).job);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatRig rig;
        c.arrange(rig);
        rig.app->perform(c.action, creature(rig, 0).id);
        c.check(rig);
    }
}

}  // namespace
