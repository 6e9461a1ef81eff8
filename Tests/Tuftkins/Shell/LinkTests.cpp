// tuftkins: links that open the local pages or make a keepsake and show it
// in the file manager.

#include "Shell/ShellFixture.h"

#include "Bonsai/Bonsai.h"
#include "Companion/ClaudeBuddy.h"
#include "GuiTestApp.h"
#include "TempFolder.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ShellTest;
namespace fs = std::filesystem;

namespace {

class PairingLinks final : public Links {
public:
    int pairings = 0;
    bool canPairPhone() const override { return true; }
    std::string pairPhone() override
    {
        ++pairings;
        return "https://example.test/pair";
    }
};

struct SchemeLinkRig {
    GuiTestApp gui;
    TempFolder home;
    TempFolder sessions;
    Desk desk;
    std::vector<std::string> opened;
    std::vector<fs::path> revealed;
    int alerts = 0;
    std::unique_ptr<AppDelegate> app;

    std::vector<std::string> alertTexts;

    explicit SchemeLinkRig(std::unique_ptr<Links> links = std::make_unique<Links>(),
                           std::optional<std::uint16_t> controlPort = std::nullopt)
    {
        AppServices s;
        s.links = std::move(links);
        AppHost host = desk.host();
        host.controlPort = controlPort;
        if (controlPort)
            host.pagePort = std::to_string(*controlPort);
        host.desktop.alert = [this](const AlertText& text) { alertTexts.push_back(text.message + " / " + text.informative); };
        host.home = home.path();
        host.recapFolder = [this] { return sessions.path(); };
        host.copyPicture = [](const QImage&) {};
        host.openURL = [this](const std::string& url) { opened.push_back(url); };
        host.desktop.reveal = [this](const fs::path& file) { revealed.push_back(file); };
        host.desktop.beep = [this] { ++alerts; };
        app = std::make_unique<AppDelegate>(std::move(host), std::move(s));
        app->setTimer(&desk.timer);
        app->applicationDidFinishLaunching();
    }

    bool logged(const std::string& words) const
    {
        for (const auto& line : desk.logLines)
            if (line.find(words) != std::string::npos)
                return true;
        return false;
    }
};

Bonsai linkedTree(const std::string& project, double lastSeen)
{
    Bonsai t = Bonsai::planted(project, lastSeen - 86400);
    t.sessions = 3;
    t.lastSeen = lastSeen;
    for (int i = 0; i < 3; ++i)
        t.branches.push_back(BonsaiBranch{1, 1, 1, 1});
    return t;
}

TEST(Links, PagesOpenInTheBrowser)
{
    auto links = std::make_unique<PairingLinks>();
    PairingLinks* phone = links.get();
    SchemeLinkRig rig(std::move(links));
    rig.app->openLinks({"tuftkins://journal", "tuftkins:scrapbook", "tuftkins://JOURNAL/"});
    EXPECT_EQ(rig.opened, (std::vector<std::string>{"http://127.0.0.1:47920/journal", "http://127.0.0.1:47920/scrapbook",
                                                   "http://127.0.0.1:47920/journal"}));
    EXPECT_TRUE(rig.revealed.empty());
    // Pairing starts a relay subscription the user never asked for: a web
    // page's link does not, the menu and the API do.
    rig.app->openLinks({"tuftkins://pair"});
    EXPECT_EQ(phone->pairings, 0);
    EXPECT_EQ(rig.opened.size(), 3u);
    EXPECT_TRUE(rig.logged("refused the link command \"pair\""));
}

// Another program (another user's) holds the control port: a page there
// may be a look-alike, so none opens, and the alert says why.
TEST(Links, NoPageOpensWhileAnotherProgramHoldsTheControlPort)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(holder, 4), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const std::uint16_t port = ntohs(at.sin_port);
    {
        auto links = std::make_unique<PairingLinks>();
        SchemeLinkRig rig(std::move(links), port);
        rig.app->openLinks({"tuftkins://chat", "tuftkins://journal"});
        rig.app->openChatMenu();
        rig.app->runMenuAction(MenuAction::pairPhone, {});
        rig.app->openLocalPage("/terrarium");
        EXPECT_EQ(rig.opened, std::vector<std::string>{});
        ASSERT_EQ(rig.alertTexts.size(), 5u);
        for (const std::string& text : rig.alertTexts)
            EXPECT_EQ(text, "Tuftkins can't open that page now / Control port " + std::to_string(port) +
                                " is in use — retrying. Until Tuftkins has it, a page there isn't Tuftkins'.");
    }
    ::close(holder);
}

// A link handed over by a second start is answered with what became of it,
// so that start can say whether it was taken.
TEST(Links, AHandedOverLinkIsAnsweredWithWhatBecameOfIt)
{
    SchemeLinkRig rig;
    const ControlReply taken{200, R"({"ok":true})"};
    const std::pair<const char*, ControlReply> rows[] = {
        {"tuftkins://dance", taken},
        {"tuftkins://journal", taken},
        {"tuftkins://claude?event=stop", {403, R"({"ok":false,"error":"refused the link command \"claude\": links may )"
                                               R"(only show things or start an animation"})"}},
        {"https://example.test/dance", {400, R"({"ok":false,"error":"not a tuftkins: link"})"}},
        {"tuftkins://pair", {403, R"({"ok":false,"error":"refused the link command \"pair\": links may only show )"
                                  R"(things or start an animation"})"}},
        {"tuftkins://unfocus", {403, R"({"ok":false,"error":"refused the link command \"unfocus\": links may only )"
                                     R"(show things or start an animation"})"}},
    };
    for (const auto& [url, reply] : rows)
        EXPECT_EQ(rig.app->control.handleControl("POST", "url", {{"_body", url}}), reply) << url;
}

// The keepsakes are drawn: these run in a process of their own.
TEST(LinkPictures, KeepsakesAreMadeAndShownOrTheFailureIsHeard)
{
    SchemeLinkRig rig;
    const fs::path pictures = rig.home.path() / "Pictures" / "Tuftkins";

    // No tree yet: the forest makes nothing and says why, once; a card has
    // no tree to show and stays silent.
    const auto heard = [&rig] { return rig.alerts + static_cast<int>(rig.alertTexts.size()); };
    rig.app->openLinks({"tuftkins://forest", "tuftkins://card"});
    EXPECT_EQ(heard(), 1);
    ASSERT_EQ(rig.alertTexts.size(), 1u);
    EXPECT_EQ(rig.alertTexts[0].rfind("No trees yet", 0), 0u) << rig.alertTexts[0];
    EXPECT_TRUE(rig.revealed.empty());

    const double now = rig.desk.clocks.wall();
    BonsaiBook book;
    book.trees = {linkedTree("older app", now - 3600), linkedTree("newest app", now - 60)};
    rig.app->world.loadBonsai(book);

    rig.app->openLinks({"tuftkins://card?project=nothing+here"});
    EXPECT_TRUE(rig.revealed.empty());
    EXPECT_EQ(heard(), 1);

    rig.app->openLinks({"tuftkins://card?project=older%20app", "tuftkins://card", "tuftkins://forest",
                        "tuftkins://wrapped"});
    ASSERT_EQ(rig.revealed.size(), 4u);
    for (const auto& file : rig.revealed) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(file.parent_path(), pictures) << file;
    }
    EXPECT_NE(rig.revealed[0].filename().string().find("older"), std::string::npos) << rig.revealed[0];
    EXPECT_NE(rig.revealed[1].filename().string().find("newest"), std::string::npos) << rig.revealed[1];
    EXPECT_EQ(heard(), 1);
}

TEST(LinkPictures, ARecapShowsTheLatestEndedSession)
{
    SchemeLinkRig rig;
    rig.app->openLinks({"tuftkins://recap"});
    EXPECT_TRUE(rig.revealed.empty());
    EXPECT_EQ(rig.alerts, 1);  // nothing to make: the alert sound

    rig.app->world.creatures.clear();
    addIdleCreature(rig.app->world, 5, {300, 0})->groundOwner = -1;
    auto& buddy = rig.app->control.ensureBuddy();
    buddy.handle({{"event", "start"}, {"session", "s1"}, {"project", "tuftproj"}});
    buddy.handle({{"event", "tool"}, {"session", "s1"}, {"tool", "Edit"}});
    buddy.handle({{"event", "end"}, {"session", "s1"}});
    ASSERT_TRUE(buddy.sessionLog().last(""));

    rig.app->openLinks({"tuftkins://recap"});
    ASSERT_EQ(rig.revealed.size(), 1u);
    EXPECT_EQ(rig.revealed[0].parent_path(), rig.sessions.path());
    EXPECT_TRUE(fs::is_regular_file(rig.revealed[0]));
}

}  // namespace
