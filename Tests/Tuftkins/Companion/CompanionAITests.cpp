#include "Companion/CompanionAI.h"

#include "Defaults.h"
#include "Store/StoredKeys.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Records every request and answers each when the test says so.
class FakeNet final : public MessagesNet {
public:
    std::vector<MessagesApi::Request> requests;
    std::vector<Done> pending;
    void post(const MessagesApi::Request& request, Done done) override
    {
        requests.push_back(request);
        pending.push_back(std::move(done));
    }
    void answer(int status, std::string body)
    {
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done({std::nullopt, status, std::move(body)});
    }
};

struct ChatRig {
    Defaults defaults;
    FakeNet* net = nullptr;
    RunOnlySecretStore* secrets = nullptr;
    std::vector<std::function<void()>> soon;
    std::vector<std::string> logLines;
    double now = 1700000000;
    std::unique_ptr<CompanionAI> ai;
    SpeciesInfo info = [] {
        SpeciesInfo s = TestSpecies::basic();
        s.id = "kindlet";
        s.name = "Kindlet";
        return s;
    }();

    explicit ChatRig(std::optional<std::string> environmentKey = std::nullopt)
    {
        auto n = std::make_unique<FakeNet>();
        net = n.get();
        auto s = std::make_unique<RunOnlySecretStore>();
        secrets = s.get();
        ai = std::make_unique<CompanionAI>(
            CompanionAIHost{defaults, std::move(n), std::move(s), std::move(environmentKey), [this] { return now; },
                            [] { return std::int64_t{9}; }, [] { return 0.0; },
                            [this](std::function<void()> work) { soon.push_back(std::move(work)); },
                            [this](const std::string& line) { logLines.push_back(line); }});
    }

    void runSoon()
    {
        auto work = std::move(soon);
        soon.clear();
        for (auto& w : work)
            w();
    }

    struct Answer {
        std::string text;
        std::optional<std::string> action;
    };
    std::vector<Answer> answers;
    void say(const std::string& text)
    {
        ai->reply(text, info, Bond{}, CompanionAI::Day{},
                  [this](const std::string& t, const std::optional<std::string>& a) { answers.push_back({t, a}); });
    }
};

TEST(CompanionAI, WithoutKeyAnswersWithBuiltInLinesAfterTheCallReturns)
{
    ChatRig rig;
    EXPECT_FALSE(rig.ai->hasKey());
    rig.say("thank you");
    // Stored at once, answered only from the main loop.
    ASSERT_EQ(rig.ai->history("kindlet").size(), 1u);
    EXPECT_TRUE(rig.answers.empty());
    rig.runSoon();
    ASSERT_EQ(rig.answers.size(), 1u);
    EXPECT_EQ(rig.answers[0].text, "Aww! *happy wiggle*");
    EXPECT_EQ(rig.answers[0].action, "wave");
    EXPECT_TRUE(rig.net->requests.empty());
    const auto history = rig.ai->history("kindlet");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1], (CompanionAI::Message{"tuftkin", "Aww! *happy wiggle*", rig.now}));
    EXPECT_EQ(rig.ai->answers("kindlet"), 1);
}

TEST(CompanionAI, WithKeySendsTheWindowAndTakesTheAction)
{
    ChatRig rig;
    rig.ai->setKey("  sk-stored");
    rig.say("hello");
    ASSERT_EQ(rig.net->requests.size(), 1u);
    const auto& request = rig.net->requests[0];
    EXPECT_EQ(request.url, MessagesApi::defaultEndpoint);
    const json body = json::parse(request.body);
    EXPECT_EQ(body["messages"], json::parse(R"([{"role":"user","content":"hello"}])"));
    EXPECT_EQ(body["system"].get<std::string>().rfind("You are Kindlet, a tiny", 0), 0u);
    rig.net->answer(200, R"({"content":[{"type":"text","text":"Let's dance! <do>dance</do>"}]})");
    ASSERT_EQ(rig.answers.size(), 1u);
    EXPECT_EQ(rig.answers[0].text, "Let's dance!");
    EXPECT_EQ(rig.answers[0].action, "dance");
    EXPECT_EQ(rig.ai->lastProblem(), std::nullopt);
}

TEST(CompanionAI, AFailedCallKeepsTheProblemAndAnswersBuiltIn)
{
    ChatRig rig;
    rig.ai->setKey("sk");
    rig.say("water please");
    rig.net->answer(401, R"({"error":{"message":"bad"}})");
    ASSERT_EQ(rig.answers.size(), 1u);
    EXPECT_EQ(rig.answers[0].text, "Splish splash, everything's watered.");
    EXPECT_EQ(rig.ai->lastProblem(), "That API key didn't work; add it again on this page");
    // Storing a key clears it; the key never reaches the settings.
    rig.ai->setKey("sk-new");
    EXPECT_EQ(rig.ai->lastProblem(), std::nullopt);
    EXPECT_FALSE(rig.defaults.file().has_value());
    for (const auto& key : {"chat.kindlet", "companion.userName"}) {
        if (const json* j = rig.defaults.find(key)) {
            EXPECT_EQ(j->dump().find("sk-new"), std::string::npos);
        }
    }
}

TEST(CompanionAI, TheKeyGoesOnlyToAnHttpsEndpointOrOneOnThisComputer)
{
    const std::string fallback = MessagesApi::defaultEndpoint;
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://api.example/v1/messages", "https://api.example/v1/messages"},
        {"http://127.0.0.1:8080/v1/messages", "http://127.0.0.1:8080/v1/messages"},
        {"http://localhost:8080/v1/messages", "http://localhost:8080/v1/messages"},
        {"http://[::1]:8080/v1/messages", "http://[::1]:8080/v1/messages"},
        {"http://api.example/v1/messages", fallback},
        {"http://127.0.0.1.example/v1/messages", fallback},
        {"ftp://api.example/v1/messages", fallback},
        {"file:///etc/passwd", fallback},
        {"https://user:pass@api.example/v1/messages", fallback},
        {"api.example/v1/messages", fallback},
    };
    for (const auto& [stored, used] : cases) {
        ChatRig rig;
        rig.defaults.set(StoredKeys::chatEndpoint, stored);
        EXPECT_EQ(rig.ai->endpoint(), used) << stored;
    }
}

TEST(CompanionAI, TheEnvironmentKeyWins)
{
    ChatRig rig(std::string("sk-env"));
    rig.ai->setKey(std::nullopt);
    EXPECT_TRUE(rig.ai->hasKey());
    rig.ai->setKey("sk-stored");
    rig.say("hi");
    ASSERT_EQ(rig.net->requests.size(), 1u);
    EXPECT_EQ(rig.net->requests[0].headers[1], (std::pair<std::string, std::string>{"x-api-key", "sk-env"}));
}

TEST(CompanionAI, HistoryKeepsTheNewestFortyAndMessagesTheirFirst800Characters)
{
    ChatRig rig;
    rig.say(std::string(900, 'a'));
    rig.runSoon();
    EXPECT_EQ(rig.ai->history("kindlet")[0].text.size(), 800u);
    for (int i = 0; i < 20; ++i) {
        rig.say("message " + std::to_string(i));
        rig.runSoon();
    }
    const auto history = rig.ai->history("kindlet");
    ASSERT_EQ(history.size(), 40u);
    EXPECT_EQ(history.front().text, "message 0");
    EXPECT_EQ(rig.ai->answers("kindlet"), 21);
    // An unreadable history reads as empty and is overwritten.
    rig.defaults.set("chat.kindlet", json::parse(R"([{"role":"user","text":"x"}])"));
    EXPECT_TRUE(rig.ai->history("kindlet").empty());
    rig.ai->forget("kindlet");
    EXPECT_FALSE(rig.defaults.contains("chat.kindlet"));
}

TEST(CompanionAI, NicknamesAndUserName)
{
    ChatRig rig;
    rig.ai->setNickname("kindlet", "  Sir Sparkles of the Window Box Garden\n");
    EXPECT_EQ(rig.ai->nickname("kindlet"), "Sir Sparkles of the Wind");
    EXPECT_EQ(rig.ai->speaker(rig.info).name, "Sir Sparkles of the Wind");
    rig.ai->setNickname("kindlet", " \n ");
    EXPECT_EQ(rig.ai->nickname("kindlet"), std::nullopt);
    rig.ai->setUserName(std::string(40, 'x'));
    EXPECT_EQ(rig.ai->userName(), std::string(30, 'x'));
    rig.ai->setUserName(std::nullopt);
    EXPECT_EQ(rig.ai->userName(), std::nullopt);
}

TEST(CompanionAI, MomentsUseTheirFallbackWithoutKeyOrOnFailure)
{
    ChatRig rig;
    std::vector<std::string> lines;
    const auto got = [&lines](const std::string& l) { lines.push_back(l); };
    rig.ai->moment("evening", rig.info, Bond{}, CompanionAI::Day{}, got);
    rig.runSoon();
    rig.ai->setKey("sk");
    rig.ai->moment("morning", rig.info, Bond{}, CompanionAI::Day{.streak = 5}, got);
    const json body = json::parse(rig.net->requests.back().body);
    EXPECT_NE(body["system"].get<std::string>().find("\nThis is a speech bubble on the desktop"), std::string::npos);
    rig.net->answer(500, "nope");
    EXPECT_EQ(lines, (std::vector<std::string>{"Long day? Remember to rest. We'll be here tomorrow. \U0001F319",
                                               "Good morning! Day 6 of our focus streak?"}));
    EXPECT_EQ(rig.ai->lastProblem(), std::nullopt);
}

// A keyring that records being asked, holding a key from an earlier run.
class AskedKeyring final : public SecretStore {
public:
    mutable int asked = 0;
    std::optional<std::string> stored = "sk-earlier";
    std::optional<std::string> key() const override
    {
        ++asked;
        return stored;
    }
    std::optional<std::string> knownKey() const override { return asked > 0 ? stored : std::nullopt; }
    void setKey(const std::optional<std::string>& key) override { stored = key; }
    std::optional<std::string> note() const override { return std::nullopt; }
};

// The morning greeting is not the user asking for the chat: on a desktop
// without a keyring it must not ask one (and log its error); the first chat does.
TEST(CompanionAI, AGreetingNeverAsksTheKeyringAndTheFirstChatDoes)
{
    Defaults defaults;
    auto net = std::make_unique<FakeNet>();
    FakeNet& requests = *net;
    auto store = std::make_unique<AskedKeyring>();
    AskedKeyring& keyring = *store;
    std::vector<std::function<void()>> soon;
    CompanionAI ai(CompanionAIHost{defaults, std::move(net), std::move(store), std::nullopt, [] { return 1.7e9; },
                                   [] { return std::int64_t{9}; }, [] { return 0.0; },
                                   [&soon](std::function<void()> work) { soon.push_back(std::move(work)); }, nullptr});
    SpeciesInfo info = TestSpecies::basic();
    std::vector<std::string> lines;
    ai.moment("morning", info, Bond{}, CompanionAI::Day{}, [&lines](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(keyring.asked, 0);
    EXPECT_TRUE(requests.requests.empty());
    EXPECT_EQ(soon.size(), 1u);  // the built-in greeting

    ai.reply("hi", info, Bond{}, CompanionAI::Day{}, nullptr);
    EXPECT_GT(keyring.asked, 0);
    ASSERT_EQ(requests.requests.size(), 1u);
    // Once the keyring has answered, greetings use its key too.
    ai.moment("morning", info, Bond{}, CompanionAI::Day{}, [&lines](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(requests.requests.size(), 2u);
}

}  // namespace
