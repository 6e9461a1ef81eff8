// The status menu's link actions as the delegate runs them: pairing and
// unlinking the phone, linking a screen, the friend code in and out, sending
// a creature through the doorway now and opening the postcard, with the links
// and the desktop's alerts, prompt and clipboard replaced by recorders.

#include "Shell/ShellFixture.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>

using namespace ShellTest;

namespace {

class RecordingLinks final : public Links {
public:
    std::vector<std::string> calls;
    bool linked = false;
    std::optional<std::string> side;
    std::string code = "abcdefgh-0123456789abcdef";
    bool storesSecrets = true;
    bool paired = false;

    bool screenLinked() const override { return linked; }
    std::optional<std::string> screenSide() const override { return side; }
    bool createScreenLink(const std::string& s) override
    {
        calls.push_back("create " + s);
        if (!storesSecrets)
            return false;
        linked = true;
        side = s;
        return true;
    }
    void unlinkScreen() override
    {
        calls.push_back("unlink");
        linked = false;
    }
    void updateDoor() override { calls.push_back("door"); }
    bool joinFriend(const std::string& c) override
    {
        calls.push_back("join " + c);
        return c.size() > 20;
    }
    std::string friendCode() override { return linked ? code : std::string(); }
    std::string pairPhone() override
    {
        calls.push_back("pair");
        paired = true;
        return "https://example.org/phone#code";
    }
    void unpairPhone() override
    {
        calls.push_back("unpair");
        paired = false;
    }
    bool phonePaired() const override { return paired; }
    void sendToPhone(std::int64_t id) override { calls.push_back("phone " + std::to_string(id)); }
};

class RebuildCountingMenu final : public StatusMenu {
public:
    int rebuilds = 0;
    void rebuildMenu() override { ++rebuilds; }
};

class LinkBubbleOverlay final : public OverlayController {
public:
    std::vector<std::pair<std::string, std::int64_t>> bubbles;
    void showBubble(const std::string& text, std::int64_t id, double) override { bubbles.emplace_back(text, id); }
};

struct LinkRig {
    Desk desk;
    RecordingLinks* links = nullptr;
    RebuildCountingMenu* menu = nullptr;
    LinkBubbleOverlay* overlay = nullptr;
    std::vector<std::string> opened;
    std::vector<AlertText> alerts;
    std::vector<std::string> copied;
    std::vector<TextPrompt> prompts;
    std::optional<std::string> answer;
    std::vector<PostcardPicture> postcards;
    std::unique_ptr<AppDelegate> app;

    explicit LinkRig(std::vector<std::string> spawn = {})
    {
        if (!spawn.empty())
            desk.arguments = {"--spawn", [&] {
                                  std::string list;
                                  for (const auto& id : spawn)
                                      list += (list.empty() ? "" : ",") + id;
                                  return list;
                              }()};
        AppHost host = desk.host();
        host.openURL = [this](const std::string& url) { opened.push_back(url); };
        host.desktop.alert = [this](const AlertText& text) { alerts.push_back(text); };
        host.desktop.copyText = [this](const std::string& text) { copied.push_back(text); };
        host.desktop.ask = [this](const TextPrompt& prompt) {
            prompts.push_back(prompt);
            return answer;
        };
        host.desktop.showPostcard = [this](const AlertText& text, const PostcardPicture& picture) {
            alerts.push_back(text);
            postcards.push_back(picture);
        };
        AppServices services;
        auto l = std::make_unique<RecordingLinks>();
        links = l.get();
        services.links = std::move(l);
        auto m = std::make_unique<RebuildCountingMenu>();
        menu = m.get();
        services.menu = std::move(m);
        services.makeOverlay = [this](World&, const SpriteLibrary::SpeciesByID&) {
            auto o = std::make_unique<LinkBubbleOverlay>();
            overlay = o.get();
            return o;
        };
        app = std::make_unique<AppDelegate>(std::move(host), std::move(services));
        app->setTimer(&desk.timer);
        app->applicationDidFinishLaunching();
        links->calls.clear();
        menu->rebuilds = 0;
    }
};

}  // namespace

TEST(LinkActions, PairingOpensThePairPageOnTheControlPortAndUnpairingKeepsTheList)
{
    LinkRig rig;
    rig.desk.defaults.set(StoredKeys::onPhone, nlohmann::json::array({"kindlet"}));
    rig.app->runMenuAction(MenuAction::pairPhone, {});
    EXPECT_EQ(rig.links->calls, std::vector<std::string>{"pair"});
    EXPECT_EQ(rig.opened, std::vector<std::string>{"http://127.0.0.1:47920/pair"});
    EXPECT_EQ(rig.menu->rebuilds, 1);

    rig.app->runMenuAction(MenuAction::unlinkPhone, {});
    EXPECT_EQ(rig.links->calls.back(), "unpair");
    EXPECT_EQ(rig.menu->rebuilds, 2);
    EXPECT_EQ(rig.desk.defaults.strings(StoredKeys::onPhone), std::vector<std::string>{"kindlet"});

    rig.app->runMenuAction(MenuAction::sendToPhone, std::int64_t{7});
    EXPECT_EQ(rig.links->calls.back(), "phone 7");
}

TEST(LinkActions, LinkingAScreenTakesTheItemsSideElseTheRight)
{
    struct Case {
        MenuArgument argument;
        std::string side;
    };
    for (const Case& c : {Case{std::string("left"), "left"}, Case{std::string("right"), "right"}, Case{{}, "right"},
                          Case{std::int64_t{3}, "right"}}) {
        LinkRig rig;
        rig.app->runMenuAction(MenuAction::linkScreen, c.argument);
        EXPECT_EQ(rig.links->calls, (std::vector<std::string>{"create " + c.side, "door"}));
        EXPECT_EQ(rig.opened, std::vector<std::string>{"http://127.0.0.1:47920/link"});
        EXPECT_EQ(rig.menu->rebuilds, 1);
    }
}

TEST(LinkActions, UnlinkingClosesTheDoorway)
{
    LinkRig rig;
    rig.links->linked = true;
    rig.app->runMenuAction(MenuAction::unlinkScreen, {});
    EXPECT_EQ(rig.links->calls, (std::vector<std::string>{"unlink", "door"}));
    EXPECT_EQ(rig.menu->rebuilds, 1);
}

TEST(LinkActions, InvitingMakesALinkOnTheRightOnlyWhenThereIsNone)
{
    LinkRig rig;
    rig.app->runMenuAction(MenuAction::inviteFriend, {});
    EXPECT_EQ(rig.links->calls, (std::vector<std::string>{"create right", "door"}));
    EXPECT_EQ(rig.copied, std::vector<std::string>{rig.links->code});
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0].message, "Your friend code: abcdefgh-0123456789abcdef");
    EXPECT_TRUE(rig.alerts[0].informative.starts_with("It's copied. Send it to a friend who has Tuftkins;"));
    // The item the friend chooses is the one the menu has.
    EXPECT_NE(rig.alerts[0].informative.find("they choose Join a Friend's Code… and paste it"), std::string::npos);
    EXPECT_EQ(rig.menu->rebuilds, 1);

    // An existing link on the left stays as it is.
    LinkRig left;
    left.links->linked = true;
    left.links->side = "left";
    left.app->runMenuAction(MenuAction::inviteFriend, {});
    EXPECT_TRUE(left.links->calls.empty());
    EXPECT_EQ(left.links->side, "left");
    EXPECT_EQ(left.copied, std::vector<std::string>{left.links->code});
}

TEST(LinkActions, AnInviteWhoseLinkCouldNotBeMadeCopiesNothing)
{
    LinkRig rig;
    rig.links->storesSecrets = false;
    rig.app->runMenuAction(MenuAction::inviteFriend, {});
    EXPECT_TRUE(rig.copied.empty());
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0].message, "Couldn't make a link");
}

TEST(LinkActions, JoiningAsksForTheCodeAndSaysWhenItIsRefused)
{
    LinkRig rig;
    // Cancel: nothing more, not even a rebuild.
    rig.app->runMenuAction(MenuAction::joinFriend, {});
    ASSERT_EQ(rig.prompts.size(), 1u);
    EXPECT_EQ(rig.prompts[0].text.message, "Join a friend's computer");
    EXPECT_EQ(rig.prompts[0].text.informative, "Paste the code your friend sent you.");
    EXPECT_EQ(rig.prompts[0].confirm, "Join");
    EXPECT_EQ(rig.prompts[0].cancel, "Cancel");
    EXPECT_TRUE(rig.links->calls.empty());
    EXPECT_EQ(rig.menu->rebuilds, 0);

    // "Join" on an empty field.
    rig.answer = "";
    rig.app->runMenuAction(MenuAction::joinFriend, {});
    EXPECT_EQ(rig.links->calls, (std::vector<std::string>{"join ", "door"}));
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0].message, "That code doesn't look right");
    EXPECT_EQ(rig.alerts[0].informative, "Paste the whole code your friend sent (letters, numbers and a dash).");
    EXPECT_EQ(rig.menu->rebuilds, 1);

    rig.answer = "abcdefgh-0123456789abcdef";
    rig.app->runMenuAction(MenuAction::joinFriend, {});
    EXPECT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.links->calls.back(), "door");
    EXPECT_EQ(rig.menu->rebuilds, 2);
}

TEST(LinkActions, CrossingNowNeedsAnOpenDoorway)
{
    LinkRig rig({"kindlet"});
    rig.app->runMenuAction(MenuAction::crossNow, {});
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0].message, "The other screen isn't open yet");
    EXPECT_EQ(rig.links->calls, std::vector<std::string>{"door"});
    EXPECT_EQ(rig.menu->rebuilds, 0);

    // A doorway, but the only creature is still falling: it is busy.
    rig.app->world.setDoor(1.0);
    const std::int64_t id = rig.app->world.creatures.front()->id;
    rig.app->world.creatures.front()->activity = Activity::dragged;
    rig.app->runMenuAction(MenuAction::crossNow, {});
    EXPECT_EQ(rig.alerts.size(), 1u);
    ASSERT_EQ(rig.overlay->bubbles.size(), 1u);
    EXPECT_EQ(rig.overlay->bubbles[0], std::make_pair(std::string("Busy right now! In a sec…"), id));

    // Once it stands on the floor it goes, at full frame rate.
    rig.app->world.creatures.front()->activity = Activity::idle;
    for (int i = 0; i < 400 && !rig.app->world.creatures.front()->isGrounded(); ++i)
        rig.app->world.step(0.05);
    ASSERT_TRUE(rig.app->world.creatures.front()->isGrounded());
    rig.app->schedule(12);
    rig.app->runMenuAction(MenuAction::crossNow, {});
    EXPECT_EQ(rig.overlay->bubbles.size(), 1u);
    EXPECT_EQ(rig.app->currentRate, 60);
    EXPECT_EQ(rig.menu->rebuilds, 0);
}

TEST(LinkActions, TheCrossingWithNobodyOutSaysNothing)
{
    LinkRig rig;
    while (!rig.app->world.creatures.empty())
        rig.app->world.remove(rig.app->world.creatures.front()->id);
    rig.app->world.setDoor(-1.0);
    rig.app->runMenuAction(MenuAction::crossNow, {});
    EXPECT_TRUE(rig.alerts.empty());
    EXPECT_TRUE(rig.overlay->bubbles.empty());
}

TEST(LinkActions, ThePostcardIsShownThenTakenIn)
{
    LinkRig rig;
    rig.app->runMenuAction(MenuAction::openPostcard, {});
    EXPECT_TRUE(rig.alerts.empty());
    EXPECT_EQ(rig.menu->rebuilds, 0);

    rig.app->world.postcard = IncomingPostcard{"your tablet", "flurrie"};
    rig.app->world.mailWaiting = true;
    rig.app->runMenuAction(MenuAction::openPostcard, {});
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0].message, "A postcard from your tablet");
    EXPECT_EQ(rig.alerts[0].informative, "flurrie brought it home and left it in the mailbox.");
    ASSERT_EQ(rig.postcards.size(), 1u);
    EXPECT_EQ(rig.postcards[0].from, "your tablet");
    EXPECT_EQ(rig.postcards[0].writer, "flurrie");
    EXPECT_NE(rig.postcards[0].home, nullptr);
    EXPECT_FALSE(rig.app->world.postcard);
    EXPECT_FALSE(rig.app->world.mailWaiting);
    EXPECT_EQ(rig.menu->rebuilds, 1);

    // A species no longer loaded signs as "A Tuftkin" and is not drawn.
    rig.app->world.postcard = IncomingPostcard{"a friend's computer", "gone"};
    rig.app->runMenuAction(MenuAction::openPostcard, {});
    EXPECT_EQ(rig.postcards[1].writer, "A Tuftkin");
    EXPECT_EQ(rig.postcards[1].writerFrame, nullptr);
    EXPECT_EQ(rig.alerts[1].informative, "A Tuftkin brought it home and left it in the mailbox.");
}

TEST(LinkActions, TheMenuReadsTheLinksAndWhoIsAway)
{
    LinkRig rig;
    rig.links->linked = true;
    rig.links->side = "left";
    rig.links->paired = true;
    rig.desk.defaults.set(StoredKeys::bridgeAway, nlohmann::json::array({"kindlet", "ghost"}));
    rig.desk.defaults.set(StoredKeys::onPhone, nlohmann::json::array({"flurrie"}));
    rig.desk.defaults.set("terrarium.names", true);
    const MenuSnapshot s = rig.app->menuSnapshot();
    EXPECT_TRUE(s.screenLinked);
    EXPECT_EQ(s.linkSide, "left");
    EXPECT_EQ(s.awayOnScreen, (std::vector<std::string>{"kindlet", "ghost"}));
    EXPECT_EQ(s.onPhone, std::vector<std::string>{"flurrie"});
    EXPECT_TRUE(s.terrariumNames);
    EXPECT_TRUE(s.phonePaired);
    EXPECT_FALSE(s.peerSeen);
    EXPECT_EQ(s.now, rig.desk.clocks.wall());
}
