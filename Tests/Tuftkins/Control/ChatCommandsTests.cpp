#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

namespace {

struct ChatHost : FakeControlHost {
    std::vector<ChatTarget> out{{7, "kindlet"}};
    std::vector<std::pair<std::string, std::int64_t>> sent;
    std::vector<std::optional<std::string>> keys;
    std::vector<std::pair<std::string, std::optional<std::string>>> nicks;
    std::vector<std::optional<std::string>> names;
    std::vector<std::string> forgotten;
    std::vector<std::optional<std::string>> asked;

    std::optional<ChatTarget> chatTarget(const std::optional<std::string>& name) override
    {
        asked.push_back(name);
        if (!name || name->empty())
            return out.empty() ? std::nullopt : std::optional<ChatTarget>(out.front());
        for (const auto& t : out)
            if (t.speciesID == *name)
                return t;
        return std::nullopt;
    }
    std::string chatState(const std::optional<std::string>& name) override
    {
        return "{\"for\":\"" + name.value_or("none") + "\"}";
    }
    void sendChat(const std::string& text, std::int64_t id) override { sent.emplace_back(text, id); }
    bool setChatKey(const std::optional<std::string>& key) override
    {
        keys.push_back(key);
        return key.has_value();
    }
    std::vector<std::string> fileKeys;
    bool fileWritable = true;
    std::optional<bool> keepChatKeyInFile(const std::string& key) override
    {
        fileKeys.push_back(key);
        return fileWritable ? std::optional<bool>(true) : std::nullopt;
    }
    void setChatNickname(const std::string& id, const std::optional<std::string>& n) override
    {
        nicks.emplace_back(id, n);
    }
    void setChatUserName(const std::optional<std::string>& n) override { names.push_back(n); }
    void forgetChat(const std::string& id) override { forgotten.push_back(id); }
};

struct ChatCommand : ::testing::Test {
    ChatHost host;
    ControlDispatcher dispatcher{host};
    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }
};

const ControlReply saySomething{400, R"({"ok":false,"error":"say something"})"};

TEST_F(ChatCommand, SendTrimsAndCutsTheMessage)
{
    EXPECT_EQ(post("chat/send", {{"name", "kindlet"}, {"_body", "  hi there \n"}}),
              (ControlReply{202, R"({"ok":true,"pending":true})"}));
    EXPECT_EQ(post("chat/send", {{"_body", std::string(2000, 'x')}}).status, 202);
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[0], (std::pair<std::string, std::int64_t>{"hi there", 7}));
    EXPECT_EQ(host.sent[1].first.size(), 800u);
}

TEST_F(ChatCommand, SendRefusesEmptyTextsAndUnknownCreatures)
{
    EXPECT_EQ(post("chat/send", {{"_body", " \n\t "}}), saySomething);
    EXPECT_EQ(post("chat/send", {}), saySomething);
    EXPECT_EQ(post("chat/send", {{"name", "nobody"}, {"_body", "hi"}}), saySomething);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(ChatCommand, NamesArriveDecoded)
{
    EXPECT_EQ(post("chat/state", {{"name", "kind%6Cet"}}), (ControlReply{200, R"({"for":"kindlet"})"}));
    EXPECT_EQ(post("chat/state"), (ControlReply{200, R"({"for":"none"})"}));
}

TEST_F(ChatCommand, KeyIsStoredTrimmedAndRemovedOnlyWhenAsked)
{
    EXPECT_EQ(post("chat/key", {{"_body", "  sk-1 \n"}}), (ControlReply{200, R"({"ok":true,"ai":true})"}));
    EXPECT_EQ(post("chat/key", {}).status, 400);
    EXPECT_EQ(post("chat/key", {{"_body", "   "}}).status, 400);
    EXPECT_EQ(post("chat/key", {{"remove", "1"}}), (ControlReply{200, R"({"ok":true,"ai":false})"}));
    EXPECT_EQ(host.keys, (std::vector<std::optional<std::string>>{"sk-1", std::nullopt}));
}

TEST_F(ChatCommand, AKeyGoesToAFileOnlyWhenAskedAndAFailedFileIsReported)
{
    EXPECT_EQ(post("chat/key", {{"_body", " sk-2 "}, {"file", "1"}}), (ControlReply{200, R"({"ok":true,"ai":true})"}));
    EXPECT_EQ(post("chat/key", {{"file", "1"}}).status, 400);
    host.fileWritable = false;
    EXPECT_EQ(post("chat/key", {{"_body", "sk-3"}, {"file", "1"}}),
              (ControlReply{500, R"({"ok":false,"error":"the key file could not be written; the key is kept until )"
                                 R"(Tuftkins quits"})"}));
    EXPECT_EQ(host.fileKeys, (std::vector<std::string>{"sk-2", "sk-3"}));
    EXPECT_TRUE(host.keys.empty());
}

TEST_F(ChatCommand, NickMeAndForget)
{
    EXPECT_EQ(post("chat/nick", {{"name", "kindlet"}, {"_body", " Sparky "}}), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(post("chat/nick", {{"name", "kindlet"}}).status, 200);
    EXPECT_EQ(post("chat/nick", {{"name", "nobody"}, {"_body", "x"}}),
              (ControlReply{404, R"({"ok":false,"error":"no Tuftkin by that name is out"})"}));
    using Nick = std::pair<std::string, std::optional<std::string>>;
    EXPECT_EQ(host.nicks, (std::vector<Nick>{{"kindlet", " Sparky "}, {"kindlet", std::nullopt}}));

    post("chat/me", {{"_body", " Ada \n"}});
    post("chat/me", {});
    EXPECT_EQ(host.names, (std::vector<std::optional<std::string>>{"Ada", std::nullopt}));

    EXPECT_EQ(post("chat/forget", {{"name", "nobody"}}), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(post("chat/forget", {{"name", "kindlet"}}), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(host.forgotten, (std::vector<std::string>{"kindlet"}));
}

TEST_F(ChatCommand, UrlHandOffNeedsAUrl)
{
    EXPECT_EQ(post("url", {}).status, 400);
}

}  // namespace

namespace {

struct PhoneDispatch : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};
    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }
    std::int64_t addCreature()
    {
        auto c = std::make_shared<Creature>(host.model.nextID++, TestSpecies::basic(), Vec2{100, 0});
        host.model.creatures.push_back(c);
        return c->id;
    }
};

}  // namespace

TEST_F(PhoneDispatch, PairAnswersTheAddressAndSendNeedsAPairing)
{
    const ControlReply notPaired{409, R"({"ok":false,"error":"not paired: run tuftkin pair first"})"};
    const auto first = addCreature();
    EXPECT_EQ(post("phone/send"), notPaired);
    EXPECT_EQ(post("phone/pair"), (ControlReply{200, R"({"ok":true,"url":"https://phone.example/?pair=code0"})"}));
    EXPECT_EQ(post("phone/pair").body, R"({"ok":true,"url":"https://phone.example/?pair=code0"})");
    // No name: the first creature; a species id or display name in any case.
    EXPECT_EQ(post("phone/send"), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(post("phone/send", {{"name", "TESTKIN"}}), (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(host.sentToPhone, (std::vector<std::int64_t>{first, first}));
    EXPECT_EQ(post("phone/send", {{"name", "mossbun"}}),
              (ControlReply{404, R"({"ok":false,"error":"no Tuftkin by that name is out"})"}));
}

TEST_F(PhoneDispatch, WithoutAPhoneLinkTheCommandsAreNotAvailable)
{
    host.phoneServiceMissing = true;
    const ControlReply notAvailable{501, R"({"ok":false,"error":"not available yet"})"};
    EXPECT_EQ(post("phone/pair"), notAvailable);
    EXPECT_EQ(post("phone/send"), notAvailable);
    EXPECT_TRUE(host.trail.empty());
}
