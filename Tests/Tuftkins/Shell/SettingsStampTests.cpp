// The coding agent's hook events stamp "claude.lastSeen" many times a second:
// the stamp is read at once within the process, while the settings file is
// rewritten for it at most once a second and at the quit.

#include "ShellFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    desk.defaults.setFileWriter([&full](const fs::path& path, const std::string& text, int& err) {
        if (full) {
            err = ENOSPC;
            return false;
        }
        std::ofstream(path, std::ios::binary) << text;
        return true;
    });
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

}  // namespace
