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
    void showBubble(const std::string& text, std::int64_t id, double) override { bubbles.emplace_back(text, id); }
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
              (std::vector<std::string>{"id", "name", "nick", "bond", "element", "family", "doing"}));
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

}  // namespace
