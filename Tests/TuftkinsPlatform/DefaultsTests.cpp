#include "Defaults.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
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

std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned mode(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(Defaults, AStoreThatCannotBeReadStartsFromTheLastGoodCopy)
{
    const std::string truncated = "{\"roster\": [\"kindlet\"";
    for (const std::string& bad : {truncated, std::string("\x8f\x01zz\xff"), std::string()}) {
        TempFolder dir;
        const fs::path file = dir.path() / "defaults.json";
        {
            Defaults d(file, nullptr, 0);
            d.set({{"roster", json::array({"kindlet", "flurrie"})}, {"grove.v1", json{{"tasks", 3}}}});
        }
        // A launch that read the store cleanly keeps a copy of it.
        Defaults(file, nullptr, 0).set("later", 1);
        writeFile(file, bad);

        std::vector<std::string> lines;
        Defaults d(file, [&](const std::string& l) { lines.push_back(l); }, 77);
        EXPECT_EQ(d.strings("roster"), (std::vector<std::string>{"kindlet", "flurrie"}));
        EXPECT_EQ(d.integer("later"), std::nullopt) << "the copy is the store as the last launch read it";
        EXPECT_EQ(d.restoredFrom(), Defaults::lastGoodFile(file));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[1].find("last good copy"), std::string::npos) << lines[1];
        // The file is whole again at once, and what was damaged stays aside.
        EXPECT_EQ(json::parse(readFile(file)).at("grove.v1").at("tasks"), 3);
        EXPECT_EQ(readFile(dir.path() / "defaults.json.bad-77"), bad);
    }
}

TEST(Defaults, WhenTheLastGoodCopyIsDamagedTooTheStoreStartsEmpty)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    writeFile(file, "[1]");
    writeFile(Defaults::lastGoodFile(file), "{\"roster\":");
    std::vector<std::string> lines;
    Defaults d(file, [&](const std::string& l) { lines.push_back(l); }, 5);
    EXPECT_FALSE(d.contains("roster"));
    EXPECT_EQ(d.restoredFrom(), std::nullopt);
    EXPECT_EQ(lines.size(), 2u);
}

// A damaged file that cannot be moved aside is never written over, and that
// nothing of the run is saved is said where failed saves are.
TEST(Defaults, ADamagedFileThatCannotBeMovedAsideSaysNothingIsSaved)
{
    TempFolder dir;
    // Its copy's name, ".bad-5" added, is longer than a name may be.
    const fs::path file = dir.path() / (std::string(250, 'd') + ".json");
    writeFile(file, "[1]");
    Defaults d(file, nullptr, 5);
    ASSERT_TRUE(d.saveProblem());
    EXPECT_NE(d.saveProblem()->find("could not be moved aside"), std::string::npos) << *d.saveProblem();
    d.set("roster", nlohmann::json::array({"kindlet"}));
    EXPECT_EQ(readFile(file), "[1]");
}

// A disk that is full while `full` is set.
struct FullDisk {
    bool full = true;
    Defaults::FileWriter writer()
    {
        return [this](const fs::path& path, const std::string& text, int& err) {
            if (full) {
                err = ENOSPC;
                return false;
            }
            std::ofstream(path, std::ios::binary) << text;
            return true;
        };
    }
};

TEST(Defaults, AFailedSaveIsReportedOnceAndTheChangeReachesTheFileOnceThereIsRoom)
{
    for (const bool deferred : {false, true}) {
        TempFolder dir;
        const fs::path file = dir.path() / "defaults.json";
        std::vector<std::string> lines;
        Defaults d(file, [&](const std::string& l) { lines.push_back(l); }, 0);
        if (deferred)
            d.deferWrites();
        FullDisk disk;
        d.setFileWriter(disk.writer());
        d.set("user", "Ada");
        d.flush();
        d.set("user", "Ada");  // the user tries again
        d.flush();
        EXPECT_EQ(d.saveProblem(), std::strerror(ENOSPC));
        EXPECT_GE(d.failedWrites(), 2);
        EXPECT_EQ(lines.size(), 1u) << "told once while saves fail";
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{}) << "no temporary file stays";

        // Space is free again: the next flush saves without another change.
        disk.full = false;
        d.flush();
        EXPECT_EQ(json::parse(readFile(file)), (json{{"user", "Ada"}}));
        EXPECT_EQ(d.saveProblem(), std::nullopt);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[1].find("saved again"), std::string::npos) << lines[1];
    }
}

TEST(Defaults, SettingTheSameValueWhileSavesFailTriesAgain)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    Defaults d(file, nullptr, 0);
    FullDisk disk;
    d.setFileWriter(disk.writer());
    d.set("user", "Ada");
    disk.full = false;
    d.set("user", "Ada");
    EXPECT_EQ(json::parse(readFile(file)), (json{{"user", "Ada"}}));
}

TEST(Defaults, DeferredChangesCostOneWriteAndReachTheFileAtTheFlush)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    Defaults d(file, nullptr, 0);
    d.deferWrites();
    for (int i = 0; i < 50; ++i)
        d.set("clicks", i);
    d.remove("clicks");
    d.set("clicks", 49);
    EXPECT_EQ(d.writes(), 0);
    EXPECT_TRUE(d.unwritten());
    EXPECT_FALSE(fs::exists(file));
    d.flush();
    EXPECT_EQ(d.writes(), 1);
    EXPECT_EQ(json::parse(readFile(file)).at("clicks"), 49);
    d.flush();
    EXPECT_EQ(d.writes(), 1);
}

TEST(Defaults, ASaveCutShortByACrashLeavesNoTemporaryFileAtTheNextStart)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    writeFile(file, "{\"a\":1}");
    // No process has a number this large; "9x" is no process number at all.
    const std::string gone = "999999999";
    const std::string mine = std::to_string(::getpid());
    const std::vector<std::string> left{"defaults.json.tmp-" + gone, "defaults.json.last-good.tmp-" + gone,
                                        "defaults.json.tmp-" + mine, "defaults.json.tmp-9x", "other.tmp-" + gone};
    for (const std::string& name : left)
        writeFile(dir.path() / name, "{\"a\":0}");
    Defaults d(file, nullptr, 0);
    EXPECT_EQ(d.integer("a"), 1);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"defaults.json", "defaults.json.last-good",
                                                             "defaults.json.tmp-" + mine, "defaults.json.tmp-9x",
                                                             "other.tmp-" + gone}));
}

TEST(Defaults, TheStoreAndItsCopiesAreReadableByTheUserOnly)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    const mode_t before = ::umask(022);
    writeFile(file, "{\"a\":1}");
    fs::permissions(file, fs::perms(0644));
    {
        Defaults d(file, nullptr, 0);
        EXPECT_EQ(mode(file), 0600u) << "an older, wider file is narrowed at start";
        EXPECT_EQ(mode(Defaults::lastGoodFile(file)), 0600u);
    }
    fs::remove(file);
    Defaults d(file, nullptr, 0);
    d.set("chat.kindlet", json::array({"hello"}));
    EXPECT_EQ(mode(file), 0600u);
    ::umask(before);
}

}  // namespace
