// The status menu's keepsake and page actions: the file shown or the beep,
// the tree of a card item, the pages' port, the terminal setup on the
// clipboard and the custom sprites folder.

#include "Shell/ShellFixture.h"

#include "Menu/MenuModel.h"
#include "Menu/MenuTestHelpers.h"
#include "GuiTestApp.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

using namespace ShellTest;

namespace {

struct KeepsakeRig {
    Desk desk;
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
    std::vector<std::string> folders;
    std::vector<std::string> copied;
    int beeps = 0;
    std::vector<std::pair<DesktopSinks::Work, DesktopSinks::Done>> queued;
    std::unique_ptr<AppDelegate> app;

    explicit KeepsakeRig(const std::function<void(AppHost&)>& adjust = nullptr)
    {
        AppHost host = desk.host();
        host.openURL = [this](const std::string& url) { opened.push_back(url); };
        host.desktop.reveal = [this](const std::filesystem::path& file) { revealed.push_back(file.string()); };
        host.desktop.openFolder = [this](const std::filesystem::path& folder) { folders.push_back(folder.string()); };
        host.desktop.copyText = [this](const std::string& text) { copied.push_back(text); };
        host.desktop.beep = [this] { ++beeps; };
        if (adjust)
            adjust(host);
        app = std::make_unique<AppDelegate>(std::move(host), AppServices{});
        app->setTimer(&desk.timer);
        app->applicationDidFinishLaunching();
    }
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out(1);
    for (char c : text)
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    return out;
}

}  // namespace

TEST(KeepsakeActions, AFileIsShownAndNoFileBeeps)
{
    KeepsakeRig rig;
    rig.app->showKeepsake("/home/u/Pictures/Tuftkins/Forest.png");
    EXPECT_EQ(rig.revealed, std::vector<std::string>{"/home/u/Pictures/Tuftkins/Forest.png"});
    EXPECT_EQ(rig.beeps, 0);
    // Without a home folder nothing can be written: every keepsake beeps.
    Bonsai tree;
    tree.project = "alpha";
    rig.app->world.bonsaiBook.trees = {tree};
    for (MenuAction action : {MenuAction::saveForest, MenuAction::saveSnapshot, MenuAction::saveWrapped,
                              MenuAction::saveTimelapse})
        rig.app->runMenuAction(action, {});
    EXPECT_EQ(rig.beeps, 4);
    EXPECT_EQ(rig.revealed.size(), 1u);
}

TEST(KeepsakeActions, ACardOfATreeThatIsGoneAndARecapWithoutSessionsBeep)
{
    KeepsakeRig rig;
    Bonsai a, b;
    a.project = "alpha";
    b.project = "beta";
    rig.app->world.bonsaiBook.trees = {a, b};
    for (const MenuArgument& argument : {MenuArgument(std::int64_t{2}), MenuArgument(std::int64_t{-1}), MenuArgument()})
        rig.app->runMenuAction(MenuAction::saveTreeCard, argument);
    EXPECT_EQ(rig.beeps, 3);
    rig.app->runMenuAction(MenuAction::saveRecap, {});
    EXPECT_EQ(rig.beeps, 4);
    EXPECT_TRUE(rig.revealed.empty());
}

// Today's village picture is painted with text: a GUI application, alone.
TEST(KeepsakeMenuPictures, TheTimeLapseIsMadeOffTheMainLoopAndShownWhenBack)
{
    GuiTestApp gui;
    TempFolder home;
    std::vector<std::pair<DesktopSinks::Work, DesktopSinks::Done>> worker;
    KeepsakeRig rig([&](AppHost& host) {
        host.home = home.path();
        host.desktop.inBackground = [&](DesktopSinks::Work work, DesktopSinks::Done done) {
            worker.emplace_back(std::move(work), std::move(done));
        };
    });
    rig.app->runMenuAction(MenuAction::saveTimelapse, {});
    // Today's picture is there before the movie is made; the movie waits.
    EXPECT_FALSE(std::filesystem::is_empty(home.path()));
    ASSERT_EQ(worker.size(), 1u);
    EXPECT_EQ(rig.beeps, 0);
    EXPECT_TRUE(rig.revealed.empty());
    // A second choice starts a second, independent build.
    rig.app->runMenuAction(MenuAction::saveTimelapse, {});
    ASSERT_EQ(worker.size(), 2u);

    worker[0].second(std::filesystem::path("/movies/Timelapse.mp4"));
    EXPECT_EQ(rig.revealed, std::vector<std::string>{"/movies/Timelapse.mp4"});
    worker[1].second(std::nullopt);
    EXPECT_EQ(rig.beeps, 1);
}

TEST(KeepsakeActions, PagesOpenOnTheirPortWhileTheSetupNamesTheControlPort)
{
    struct Case {
        std::optional<std::string> port;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases{
        {std::nullopt, {"http://127.0.0.1:47920/journal", "http://127.0.0.1:47920/scrapbook"}},
        {"50000", {"http://127.0.0.1:50000/journal", "http://127.0.0.1:50000/scrapbook"}},
        {"", {}},
        {"50000/../evil", {}},
        {"70000", {}},
        {"0", {}},
    };
    for (const Case& c : cases) {
        KeepsakeRig rig([&](AppHost& host) { host.pagePort = c.port; });
        rig.app->runMenuAction(MenuAction::openJournal, {});
        rig.app->runMenuAction(MenuAction::openScrapbook, {});
        EXPECT_EQ(rig.opened, c.opened) << c.port.value_or("(unset)");
    }
}

TEST(KeepsakeActions, TheSetupPutsTheInstalledCommandOnThePathForTheUsersShell)
{
    struct Case {
        std::string shell, config, hook;
    };
    const std::vector<Case> cases{
        {"/bin/bash", "(~/.bashrc):", "hook bash"},
        {"/usr/bin/zsh", "(~/.zshrc):", "hook zsh"},
        {"", "(~/.bashrc):", "hook bash"},
        {"/usr/bin/fish", "(~/.bashrc):", "hook bash"},
    };
    // An install's folder of the command holds it and its help text only.
    TempFolder install;
    const auto scripts = install.path() / "scripts";
    std::filesystem::create_directories(scripts);
    for (const char* name : {"tuftkin", "tuftkin-help.txt"})
        std::filesystem::copy(std::filesystem::path(TUFTKINS_SOURCE_DIR) / "scripts" / name, scripts / name);
    const std::string command = "'" + (scripts / "tuftkin").string() + "'";
    for (const Case& c : cases) {
        KeepsakeRig rig([&](AppHost& host) {
            host.builtInSpecies = install.path() / "Species";
            host.loginShell = c.shell;
        });
        rig.app->runMenuAction(MenuAction::copyCLISetup, {});
        ASSERT_EQ(rig.copied.size(), 1u);
        const std::string& text = rig.copied[0];
        const auto l = lines(text);
        ASSERT_GE(l.size(), 3u);
        EXPECT_TRUE(l[0].ends_with(c.config)) << c.shell;
        EXPECT_EQ(l[1], "export PATH='" + scripts.string() + "':\"$PATH\"");
        EXPECT_EQ(l[2], "if [ -x " + command + " ]; then eval \"$(" + command + " " + c.hook + ")\"; fi");
        // A function of the command's name would hide the installed command.
        EXPECT_EQ(text.find("tuftkin()"), std::string::npos);
        EXPECT_EQ(text.find("curl"), std::string::npos);
    }

    KeepsakeRig bare;
    bare.app->runMenuAction(MenuAction::copyCLISetup, {});
    EXPECT_NE(bare.copied.at(0).find("scripts/tuftkin in the Tuftkins repo"), std::string::npos);
    EXPECT_NE(bare.copied.at(0).find("eval \"$(tuftkin hook bash)\""), std::string::npos);
}

namespace {

struct ShellRun {
    std::string output;
    int status = -1;
};

// What an interactive shell whose config is `config` prints for `commands`,
// and its exit status.
ShellRun inShell(const std::string& shell, const std::filesystem::path& home, const std::string& config,
                    const std::string& commands)
{
    const bool zsh = shell == "zsh";
    std::ofstream(home / (zsh ? ".zshrc" : ".bashrc")) << config << "\n";
    std::ofstream(home / "commands") << commands << "\nexit $?\n";
    const std::string quotedHome = "'" + home.string() + "'";
    // No listener in the socket table the command reads: no program runs.
    const std::string run = "cd " + quotedHome + " && HOME=" + quotedHome + " ZDOTDIR=" + quotedHome +
                            " TUFTKIN_PROC_NET=" + quotedHome + "/net " + shell +
                            (zsh ? " -i" : " --noprofile --rcfile .bashrc -i") + " < commands > out 2>&1; echo $? > status";
    std::system(run.c_str());
    std::ifstream in(home / "out");
    ShellRun result{std::string(std::istreambuf_iterator<char>(in), {})};
    std::ifstream(home / "status") >> result.status;
    return result;
}

}  // namespace

TEST(KeepsakeActions, TheSetupPastedIntoBashAndZshGivesTheRealCommand)
{
    // The command in a folder whose name needs quoting in a shell.
    TempFolder home;
    const auto scripts = home.path() / "it's here" / "scripts";
    std::filesystem::create_directories(scripts);
    for (const char* name : {"tuftkin", "tuftkin-help.txt"})
        std::filesystem::copy(std::filesystem::path(TUFTKINS_SOURCE_DIR) / "scripts" / name, scripts / name);
    std::filesystem::create_directories(home.path() / "net");
    for (const std::string shell : {"bash", "zsh"}) {
        if (std::system(("command -v " + shell + " >/dev/null").c_str()) != 0) {
            // scripts/setup.sh installs zsh for the tests; bash is always there.
            std::cout << "no " << shell << " here: its half is skipped\n";
            continue;
        }
        const std::string setup = MenuModel::terminalSetup(scripts / "tuftkin", "/bin/" + shell);
        const ShellRun status = inShell(shell, home.path(), setup, "tuftkin status");
        EXPECT_NE(status.output.find("Tuftkins is not running"), std::string::npos) << shell << ":\n" << status.output;
        EXPECT_EQ(status.status, 1) << shell << ":\n" << status.output;
        EXPECT_NE(inShell(shell, home.path(), setup, "tuftkin help").output.find("tuftkin run <program>"),
                  std::string::npos)
            << shell;
    }
}

// From a source tree the setup names the command alone: the project's own
// scripts beside it must not become the user's commands, nor be what
// `. setup.sh` in the user's own project reads.
TEST(KeepsakeActions, TheSetupFromASourceTreePutsNoneOfItsOtherScriptsOnThePath)
{
    TempFolder home;
    const auto scripts = home.path() / "tuftkins" / "scripts";
    std::filesystem::create_directories(scripts);
    for (const char* name : {"tuftkin", "tuftkin-help.txt", "setup.sh", "test.sh", "run.sh"})
        std::filesystem::copy(std::filesystem::path(TUFTKINS_SOURCE_DIR) / "scripts" / name, scripts / name);
    std::filesystem::create_directories(home.path() / "net");
    const std::string setup = MenuModel::terminalSetup(scripts / "tuftkin", "/bin/bash");
    const ShellRun status = inShell("bash", home.path(), setup, "tuftkin status");
    EXPECT_NE(status.output.find("Tuftkins is not running"), std::string::npos) << status.output;
    const ShellRun others =
        inShell("bash", home.path(), setup, "command -v test.sh run.sh; . setup.sh 2>/dev/null; echo \"sourced $?\"");
    EXPECT_EQ(others.output.find("scripts/"), std::string::npos) << others.output;
    EXPECT_NE(others.output.find("sourced 1"), std::string::npos) << others.output;
}

TEST(KeepsakeActions, TheSpritesFolderIsMadeOnceAndOpenedEachTime)
{
    TempFolder data;
    const auto folder = data.path() / "Tuftkins" / "Species";
    KeepsakeRig rig([&](AppHost& host) { host.userSpecies = folder; });
    rig.app->runMenuAction(MenuAction::openSpritesFolder, {});
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::filesystem::create_directories(folder / "mine");
    rig.app->runMenuAction(MenuAction::openSpritesFolder, {});
    EXPECT_TRUE(std::filesystem::is_directory(folder / "mine"));
    EXPECT_EQ(rig.folders, (std::vector<std::string>{folder.string(), folder.string()}));
}

TEST(KeepsakeMenu, KeepsakeAndPageItemsCarryTheirActions)
{
    MenuSnapshot s;
    Bonsai a, b;
    a.project = "alpha";
    a.lastSeen = 10;
    b.project = "beta";
    b.lastSeen = 20;
    s.trees = {a, b};
    s.lastSessionProject = "alpha";
    const auto more = MenuModel::moreMenu(s);
    using MenuTest::find;
    for (const auto& [title, action] : std::vector<std::pair<std::string, MenuAction>>{
             {"Open Garden Journal", MenuAction::openJournal},
             {"Open Scrapbook", MenuAction::openScrapbook},
             {"Copy Terminal Command Setup", MenuAction::copyCLISetup},
             {"Open Custom Sprites Folder…", MenuAction::openSpritesFolder}}) {
        const MenuNode* n = find(more, title);
        ASSERT_NE(n, nullptr) << title;
        EXPECT_TRUE(n->enabled) << title;
        EXPECT_EQ(n->action, action) << title;
    }
    const MenuNode& grove = more[3];
    for (const auto& [title, action] : std::vector<std::pair<std::string, MenuAction>>{
             {"Save Forest Poster", MenuAction::saveForest},
             {"Save Village Time-lapse", MenuAction::saveTimelapse},
             {"Save This Month, Wrapped", MenuAction::saveWrapped},
             {"Save Village Snapshot", MenuAction::saveSnapshot}}) {
        const MenuNode* n = find(grove.children, title);
        ASSERT_NE(n, nullptr) << title;
        EXPECT_EQ(n->action, action) << title;
    }
    const MenuNode& trees = more[4];
    const MenuNode* beta = find(trees.children, "Save Tree Card: beta");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->action, MenuAction::saveTreeCard);
    EXPECT_EQ(beta->argument, MenuArgument(std::int64_t{0}));  // seen last, so first
    EXPECT_EQ(find(trees.children, "Save Tree Card: alpha")->argument, MenuArgument(std::int64_t{1}));
    EXPECT_EQ(find(trees.children, "Save Last Session Recap (alpha)")->action, MenuAction::saveRecap);
}

TEST(KeepsakeActions, LinksReuseTheMenusPageAndKeepsakeActions)
{
    KeepsakeRig rig([](AppHost& host) { host.pagePort = "50000"; });
    Bonsai tree;
    tree.project = "alpha";
    rig.app->world.bonsaiBook.trees = {tree};
    rig.app->openLinks({"tuftkins://journal", "tuftkins://scrapbook", "tuftkins://wrapped", "tuftkins://recap",
                        "tuftkins://forest", "tuftkins://card?project=nothing", "tuftkins://card?project=alpha"});
    EXPECT_EQ(rig.opened,
              (std::vector<std::string>{"http://127.0.0.1:50000/journal", "http://127.0.0.1:50000/scrapbook"}));
    // Nothing can be written without a home folder: the three keepsakes beep,
    // the cards fail quietly.
    EXPECT_EQ(rig.beeps, 3);
    EXPECT_TRUE(rig.revealed.empty());
    for (const auto& line : rig.desk.logLines)
        EXPECT_EQ(line.find("not available"), std::string::npos) << line;
}
