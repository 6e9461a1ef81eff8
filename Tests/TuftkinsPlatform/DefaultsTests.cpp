#include "Defaults.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

TEST(Defaults, KeepsJSONTypesAndExact64BitIntegersAcrossARestart)
{
    TempFolder dir;
    const fs::path file = dir.path() / "tuftkins" / "defaults.json";
    {
        Defaults d(file, nullptr, 0);
        d.set("big", json(std::uint64_t{18446744073709551615u}));
        d.set("negative", json(std::int64_t{-9007199254740993}));
        d.set("ratio", 0.1);
        d.set({{"name", "kindlet"}, {"on", true}, {"list", json::array({"a", "b"})}});
    }
    Defaults d(file, nullptr, 0);
    EXPECT_EQ(d.find("big")->get<std::uint64_t>(), 18446744073709551615u);
    EXPECT_EQ(d.integer("negative"), -9007199254740993);
    EXPECT_EQ(d.number("ratio"), 0.1);
    EXPECT_EQ(d.string("name"), "kindlet");
    EXPECT_EQ(d.boolean("on"), true);
    EXPECT_EQ(d.strings("list"), (std::vector<std::string>{"a", "b"}));
}

TEST(Defaults, TypedReadsRejectOtherTypes)
{
    Defaults d;
    d.set({{"text", "3"}, {"whole", 3.0}, {"half", 2.5}, {"mixed", json::array({"a", 1})}, {"flag", 1}});
    EXPECT_EQ(d.number("text"), std::nullopt);
    EXPECT_EQ(d.integer("whole"), 3);
    EXPECT_EQ(d.integer("half"), std::nullopt);
    EXPECT_EQ(d.strings("mixed"), std::vector<std::string>{"a"});  // one bad entry costs only itself
    EXPECT_EQ(d.boolean("flag"), std::nullopt);
    EXPECT_EQ(d.string("absent"), std::nullopt);
    d.remove("text");
    EXPECT_FALSE(d.contains("text"));
}

TEST(Defaults, WritesTheWholeFileAndLeavesNoTemporaryFiles)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    Defaults d(file, nullptr, 0);
    d.set("a", 1);
    d.set("b", 2);
    EXPECT_EQ(json::parse(readFile(file)), (json{{"a", 1}, {"b", 2}}));
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(dir.path()))
        entries.push_back(e.path().filename());
    EXPECT_EQ(entries, std::vector<fs::path>{"defaults.json"});
}

TEST(Defaults, AnUnreadableFileIsMovedAsideReportedAndNeverOverwritten)
{
    for (const std::string bad : {"{\"roster\": [\"kindlet\"", "[1, 2]"}) {
        TempFolder dir;
        const fs::path file = dir.path() / "defaults.json";
        writeFile(file, bad);
        std::vector<std::string> lines;
        Defaults d(file, [&](const std::string& l) { lines.push_back(l); }, 1234);
        EXPECT_FALSE(d.contains("roster"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("defaults.json.bad-1234"), std::string::npos) << lines[0];
        EXPECT_EQ(readFile(dir.path() / "defaults.json.bad-1234"), bad);
        d.set("roster", json::array({"flurrie"}));
        EXPECT_EQ(json::parse(readFile(file)), (json{{"roster", {"flurrie"}}}));
        EXPECT_EQ(readFile(dir.path() / "defaults.json.bad-1234"), bad);
    }
}

TEST(Defaults, AWriteThatFailsIsReportedAndKeepsTheValuesInMemory)
{
    TempFolder dir;
    // The folder that should hold the file is a plain file.
    writeFile(dir.path() / "blocked", "");
    std::vector<std::string> lines;
    Defaults d(dir.path() / "blocked" / "defaults.json", [&](const std::string& l) { lines.push_back(l); }, 0);
    d.set("a", 1);
    EXPECT_EQ(d.integer("a"), 1);
    EXPECT_EQ(d.failedWrites(), 1);
    EXPECT_EQ(lines.size(), 1u);
    // A stamp whose write failed waits for the next flush.
    d.setSoon("b", 2);
    d.flush();
    EXPECT_EQ(d.failedWrites(), 2);
    EXPECT_TRUE(d.unwritten());
    EXPECT_EQ(d.writes(), 0);
}

TEST(Defaults, AValueSetSoonIsReadAtOnceAndWrittenWithTheNextWrite)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    Defaults d(file, nullptr, 0);
    d.set("roster", json{"kindlet"});
    ASSERT_EQ(d.writes(), 1);
    for (int i = 1; i <= 100; ++i) {
        d.setSoon("claude.lastSeen", 1.7e9 + i);
        EXPECT_EQ(d.number("claude.lastSeen"), 1.7e9 + i);
    }
    EXPECT_EQ(d.writes(), 1);
    EXPECT_TRUE(d.unwritten());
    EXPECT_FALSE(json::parse(readFile(file)).contains("claude.lastSeen"));

    d.flush();
    EXPECT_EQ(d.writes(), 2);
    EXPECT_EQ(json::parse(readFile(file)).at("claude.lastSeen"), 1.7e9 + 100);
    d.flush();
    EXPECT_EQ(d.writes(), 2);  // nothing left to write

    // Another record's write takes the stamp along; the flush then has nothing to do.
    d.setSoon("claude.lastSeen", 5.0);
    d.set("roster", json{"flurrie"});
    d.flush();
    EXPECT_EQ(d.writes(), 3);
    EXPECT_EQ(Defaults(file, nullptr, 0).number("claude.lastSeen"), 5.0);

    // The same value again is no change at all.
    d.setSoon("claude.lastSeen", 5.0);
    EXPECT_FALSE(d.unwritten());
}

TEST(Defaults, SettingTheSameValueWritesNothing)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    Defaults d(file, nullptr, 0);
    d.set("a", 1);
    fs::remove(file);
    d.set("a", 1);
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
