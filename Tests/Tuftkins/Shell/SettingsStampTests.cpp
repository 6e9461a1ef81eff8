// The coding agent's hook events stamp "claude.lastSeen" many times a second:
// the stamp is read at once within the process, while the settings file is
// rewritten for it at most once a second and at the quit.

#include "ShellFixture.h"

#include "Shell/FinalSave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;
using namespace ShellTest;
namespace fs = std::filesystem;

namespace {

struct StampFolder {
    fs::path path;
    StampFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tuftkins-stamp-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~StampFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    StampFolder(const StampFolder&) = delete;
    StampFolder& operator=(const StampFolder&) = delete;
};

json stored(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// A file writer on a disk that is full while `full` is set.
Defaults::FileWriter diskFullWhile(const bool& full)
{
    return [&full](const fs::path& path, const std::string& text, int& err) {
        if (full) {
            err = ENOSPC;
            return false;
        }
        std::ofstream(path, std::ios::binary) << text;
        return true;
    };
}

// A desk whose settings are kept in a file of a folder of its own.
struct FiledDesk {
    StampFolder folder;
    fs::path file = folder.path / "defaults.json";
    Desk desk;
    FiledDesk() { desk.defaults = Defaults(file, nullptr, 0); }
};

TEST(ClaudeStamp, IsReadAtOnceAndWrittenAtMostOnceASecondAndAtTheQuit)
{
    FiledDesk filed;
    ASSERT_FALSE(filed.folder.path.empty());
    const fs::path& file = filed.file;
    Desk& desk = filed.desk;
    desk.defaults.deferWrites();
    auto app = desk.launch();
    // The first tick saves what the launch left to it.
    desk.clocks.advance(1);
    app->tick();
    const std::int64_t launched = desk.defaults.writes();

    // A burst of hook events within half a second.
    for (int i = 0; i < 50; ++i) {
        desk.clocks.advance(0.01);
        app->control.handleControl("POST", "claude", {{"event", "context"}, {"pct", "10"}});
        EXPECT_EQ(desk.defaults.number("claude.lastSeen"), desk.clocks.wallNow);
    }
    EXPECT_EQ(desk.defaults.writes(), launched);
    EXPECT_FALSE(stored(file).contains("claude.lastSeen"));

    // The once-a-second housekeeping writes the latest stamp, once.
    desk.clocks.advance(0.6);
    app->tick();
    EXPECT_EQ(desk.defaults.writes(), launched + 1);
    EXPECT_EQ(stored(file).value("claude.lastSeen", 0.0), desk.clocks.wallNow - 0.6);
    desk.clocks.advance(1);
    app->tick();
    EXPECT_EQ(desk.defaults.writes(), launched + 1);  // nothing new, nothing written

    // A stamp between two housekeepings is not lost at the quit.
    desk.clocks.advance(0.2);
    app->control.handleControl("POST", "claude", {{"event", "context"}, {"pct", "20"}});
    app->applicationWillTerminate();
    EXPECT_EQ(stored(file).value("claude.lastSeen", 0.0), desk.clocks.wallNow);
}

TEST(SettingsFile, SavesThatFailAreToldAndTheChangeGoesOutOnceThereIsRoom)
{
    FiledDesk filed;
    ASSERT_FALSE(filed.folder.path.empty());
    const fs::path& file = filed.file;
    Desk& desk = filed.desk;
    desk.defaults.deferWrites();
    bool full = false;
    desk.defaults.setFileWriter(diskFullWhile(full));
    struct CountingMenu final : StatusMenu {
        int rebuilds = 0;
        void rebuildMenu() override { ++rebuilds; }
    };
    auto counting = std::make_unique<CountingMenu>();
    CountingMenu* menu = counting.get();
    AppServices services;
    services.menu = std::move(counting);
    auto app = desk.launch(std::move(services));
    const auto status = [&] { return json::parse(app->control.handleControl("GET", "status", {}).body); };
    desk.clocks.advance(1);
    app->tick();
    EXPECT_FALSE(status().contains("saveError"));

    full = true;
    app->control.handleControl("POST", "quest", {{"do", "add"}, {"text", "water the moss"}});
    int rebuilds = menu->rebuilds;
    desk.clocks.advance(1);
    app->tick();
    EXPECT_GT(menu->rebuilds, rebuilds) << "the tray's copy of the menu is not told";
    EXPECT_EQ(status().value("saveError", ""), std::strerror(ENOSPC));
    EXPECT_EQ(app->menuSnapshot().saveProblem, std::strerror(ENOSPC));
    EXPECT_EQ(stored(file).at("quest.v1").dump().find("water the moss"), std::string::npos);

    // Room again: the next housekeeping saves it, with no other change.
    full = false;
    rebuilds = menu->rebuilds;
    desk.clocks.advance(1);
    app->tick();
    EXPECT_GT(menu->rebuilds, rebuilds) << "the tray's copy of the menu still says saves fail";
    EXPECT_NE(stored(file).at("quest.v1").dump().find("water the moss"), std::string::npos);
    EXPECT_FALSE(status().contains("saveError"));
    EXPECT_EQ(app->menuSnapshot().saveProblem, std::nullopt);
}

// A quit on a full disk: the failure told once, early, is long gone from the
// screen, so the last line names what is lost, and the run ends in failure.
TEST(SettingsFile, AQuitWhoseSaveFailsNamesTheLostChangesAndFails)
{
    FiledDesk filed;
    ASSERT_FALSE(filed.folder.path.empty());
    Desk& desk = filed.desk;
    desk.defaults.deferWrites();
    bool full = false;
    desk.defaults.setFileWriter(diskFullWhile(full));
    auto app = desk.launch();
    desk.clocks.advance(1);
    app->tick();
    std::vector<std::string> lines;
    FinalSave save(*app, desk.defaults, [&lines](const std::string& line) { lines.push_back(line); });

    full = true;
    app->control.handleControl("POST", "quest", {{"do", "add"}, {"text", "water the moss"}});
    desk.clocks.advance(1);
    app->tick();
    app->control.handleControl("POST", "quest", {{"do", "add"}, {"text", "sweep the porch"}});
    EXPECT_EQ(save.run(), 1);
    ASSERT_FALSE(lines.empty());
    const std::string lost = "Tuftkins: quit without saving these changes to " + filed.file.string() + " (" +
                             std::strerror(ENOSPC) + "): ";
    EXPECT_EQ(lines.back().rfind(lost, 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("quest.v1"), std::string::npos) << lines.back();

    // A second way out (the X server went, then the event loop ended) finds it done.
    const std::size_t said = lines.size();
    EXPECT_EQ(save.run(), 1);
    EXPECT_EQ(lines.size(), said);
}

TEST(SettingsFile, AQuitThatSavesEverythingSaysNothingAndSucceeds)
{
    FiledDesk filed;
    ASSERT_FALSE(filed.folder.path.empty());
    Desk& desk = filed.desk;
    desk.defaults.deferWrites();
    auto app = desk.launch();
    app->control.handleControl("POST", "quest", {{"do", "add"}, {"text", "water the moss"}});
    std::vector<std::string> lines;
    EXPECT_EQ(FinalSave(*app, desk.defaults, [&lines](const std::string& line) { lines.push_back(line); }).run(), 0);
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_NE(stored(filed.file).at("quest.v1").dump().find("water the moss"), std::string::npos);
}

}  // namespace
