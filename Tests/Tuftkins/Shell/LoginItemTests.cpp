// The autostart entry: how the program's path is written into its Exec line,
// and when the entry counts as switched on.

#include "Shell/LoginItem.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace login_item_tests {

TEST(LoginItem, ExecQuotesThePathAndEscapesWhatTheEntryFormatReserves)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/usr/bin/tuftkins", R"("/usr/bin/tuftkins")"},
        {"/opt/tuft kins/tuftkins", R"("/opt/tuft kins/tuftkins")"},
        // Quote, backtick and dollar get a backslash, which the string
        // escapes then double; a literal backslash becomes four.
        {R"(/a"b/c`d/$HOME/e\f)", R"("/a\\"b/c\\`d/\\$HOME/e\\\\f")"},
        // A percent sign is no field code.
        {"/srv/100%/tuftkins", R"("/srv/100%%/tuftkins")"},
        {"/odd\nname", R"("/odd\nname")"},
        {"/semi;colon|pipe&amp'quote", R"("/semi;colon|pipe&amp'quote")"},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(LoginItem::execArgument(path), exec) << path;
}

TEST(LoginItem, OnWhileTheEntryExistsAndIsNotHidden)
{
    TempFolder folder;
    const auto entry = folder.path() / "autostart" / "tuftkins.desktop";
    LoginItem item(entry, "/usr/bin/tuftkins");
    EXPECT_FALSE(item.enabled());
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.enabled());
    EXPECT_EQ(std::filesystem::directory_iterator(entry.parent_path())->path(), entry);  // no temporary left

    const std::vector<std::pair<std::string, bool>> texts{
        {"[Desktop Entry]\nExec=/usr/bin/tuftkins\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/usr/bin/tuftkins\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=/usr/bin/tuftkins\nHidden=false\n", true},
        // Only the main group speaks for the entry.
        {"[Desktop Entry]\nExec=/usr/bin/tuftkins\n[Desktop Action quit]\nHidden=true\n", true},
        {"# Hidden=true\n[Desktop Entry]\nExec=/usr/bin/tuftkins\n", true},
    };
    for (const auto& [text, on] : texts) {
        std::ofstream(entry) << text;
        EXPECT_EQ(item.enabled(), on) << text;
    }

    // A hidden entry switched on is written anew, visible.
    std::ofstream(entry) << "[Desktop Entry]\nHidden=true\n";
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.enabled());
    ASSERT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Removing what is not there is no failure.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
}

// Ticked only for an entry that starts this very program: one written by
// another build (a source tree's run, an older install) starts that one.
TEST(LoginItem, OnlyAnEntryThatStartsThisProgramCountsAsOn)
{
    TempFolder folder;
    const auto entry = folder.path() / "autostart" / "tuftkins.desktop";
    std::filesystem::create_directories(entry.parent_path());
    const auto bin = folder.path() / "odd \"100%\" $place";
    std::filesystem::create_directories(bin);
    const auto program = bin / "tuftkins";
    std::ofstream(program) << "#!/bin/sh\n";
    const auto link = folder.path() / "tuftkins-link";
    std::filesystem::create_symlink(program, link);
    LoginItem item(entry, program);
    const std::vector<std::pair<std::string, bool>> execs{
        {LoginItem::execArgument(program.string()), true},
        {LoginItem::execArgument(program.string()) + " --spawn kindlet", true},
        {LoginItem::execArgument(link.string()), true},  // the same file by another name
        {"/home/me/src/tuftkins/build/release/Sources/Tuftkins/tuftkins", false},
        {"\"/usr/bin/tuftkins\"", false},
        {"env TUFTKINS_PERF=1 " + LoginItem::execArgument(program.string()), false},
        {"\"" + program.string(), false},  // never closed
    };
    for (const auto& [exec, on] : execs) {
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=" << exec << "\n";
        EXPECT_EQ(item.enabled(), on) << exec;
    }
    ASSERT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.enabled());
}

TEST(LoginItem, TheAutostartFolderGoesWithTheEntryOnlyWhenTheProgramMadeIt)
{
    struct Case {
        const char* name;
        bool folderThere;
        bool otherEntry;
        bool folderLeft;
    };
    const std::vector<Case> cases{
        {"made by the program", false, false, false},
        {"the user's own", true, false, true},
        {"made, then another program's entry joined", false, true, true},
    };
    for (const Case& c : cases) {
        TempFolder home;
        const auto folder = home.path() / "autostart";
        if (c.folderThere)
            std::filesystem::create_directories(folder);
        LoginItem item(folder / "tuftkins.desktop", "/usr/bin/tuftkins");
        ASSERT_EQ(item.setEnabled(true), std::nullopt);
        // Switched on again, the entry keeps knowing who made the folder.
        ASSERT_EQ(item.setEnabled(true), std::nullopt);
        if (c.otherEntry)
            std::ofstream(folder / "other.desktop") << "[Desktop Entry]\n";
        ASSERT_EQ(item.setEnabled(false), std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(folder / "tuftkins.desktop")) << c.name;
        EXPECT_EQ(std::filesystem::exists(folder), c.folderLeft) << c.name;
    }
}

}  // namespace login_item_tests
