#include "Defaults.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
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
    d.deferWrites();
    d.set("b", 2);
    d.flush();
    EXPECT_EQ(d.failedWrites(), 2);
    EXPECT_TRUE(d.unwritten());
    EXPECT_EQ(d.writes(), 0);
}

TEST(Defaults, AStampInADeferringStoreIsReadAtOnceAndWrittenWithTheNextWrite)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    Defaults d(file, nullptr, 0);
    d.set("roster", json{"kindlet"});
    ASSERT_EQ(d.writes(), 1);
    d.deferWrites();
    for (int i = 1; i <= 100; ++i) {
        d.set("claude.lastSeen", 1.7e9 + i);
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

    // The stamp and another record's change go out together in one write.
    d.set("claude.lastSeen", 5.0);
    d.set("roster", json{"flurrie"});
    d.flush();
    EXPECT_EQ(d.writes(), 3);
    EXPECT_EQ(Defaults(file, nullptr, 0).number("claude.lastSeen"), 5.0);

    // The same value again is no change at all.
    d.set("claude.lastSeen", 5.0);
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

// Runs `scenario` as a user whom file modes hold to, and hands back what it
// says: in this process when it is not root; as root (whom mode 000 does not
// stop), in a child that becomes "nobody" and owns everything in `folder`.
std::string runWhereModesHold(const fs::path& folder, const std::function<std::string()>& scenario)
{
    if (::geteuid() != 0)
        return scenario();
    constexpr uid_t nobody = 65534;
    ::lchown(folder.c_str(), nobody, nobody);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ::lchown(entry.path().c_str(), nobody, nobody);
    int answer[2];
    if (::pipe(answer) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        std::string said = "could not become nobody";
        if (::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0)
            said = scenario();
        [[maybe_unused]] const ssize_t n = ::write(answer[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(answer[0]);
    ::waitpid(child, nullptr, 0);
    return said;
}

// A store whose file is there but cannot be read now is not "no settings
// yet": nothing is written over it or over its last good copy, the troupe
// runs from that copy, and the store says why nothing is saved.
TEST(Defaults, AFileThatIsThereButCannotBeReadIsNeitherTakenForNewNorWrittenOver)
{
    struct Case {
        const char* what;
        // Makes the store at `file` unreadable; `dir` holds it all.
        std::function<void(const fs::path& dir, const fs::path& file)> spoil;
        bool lastGoodReachable;
    };
    const Case cases[] = {
        {"a file of mode 000", [](const fs::path&, const fs::path& file) { fs::permissions(file, fs::perms::none); },
         true},
        {"a link to a volume not mounted yet",
         [](const fs::path& dir, const fs::path& file) {
             fs::rename(file, dir / "kept.json");
             fs::create_symlink(dir / "volume" / "defaults.json", file);
         },
         true},
        {"a folder linked to a volume not mounted yet",
         [](const fs::path& dir, const fs::path& file) {
             fs::rename(file.parent_path(), dir / "kept");
             fs::create_symlink(dir / "volume" / "tuftkins", file.parent_path());
         },
         false},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const fs::path file = dir.path() / "tuftkins" / "defaults.json";
        {
            Defaults d(file, nullptr, 0);
            d.set({{"roster", json::array({"kindlet", "flurrie"})}, {"quests.v1", json{{"step", 4}}}});
        }
        Defaults(file, nullptr, 0);  // read cleanly: the last good copy
        const std::string lastGood = readFile(Defaults::lastGoodFile(file));
        const std::string stored = readFile(file);
        c.spoil(dir.path(), file);

        const std::string said = runWhereModesHold(dir.path(), [&] {
            std::ofstream(dir.path() / "probe") << "the folder is this user's";
            if (!fs::exists(dir.path() / "probe"))
                return std::string("the folder cannot be written");
            std::vector<std::string> lines;
            Defaults d(file, [&](const std::string& l) { lines.push_back(l); }, 9);
            d.deferWrites();
            d.set("roster", json::array({"kindlet"}));
            d.set("bonds.v1", json::object());
            d.flush();
            return json{{"roster", d.find("roster") ? *d.find("roster") : json()},
                        {"quest", d.find("quests.v1") ? *d.find("quests.v1") : json()},
                        {"problem", d.saveProblem().value_or("")},
                        {"stopped", d.savingStopped()},
                        {"unsaved", d.unsavedKeys()},
                        {"writes", d.writes()},
                        {"restored", d.restoredFrom().has_value()},
                        {"lines", lines}}
                .dump();
        });
        const json result = json::parse(said, nullptr, false);
        ASSERT_TRUE(result.is_object()) << c.what << ": " << said;
        EXPECT_EQ(result["roster"], json::array({"kindlet"})) << c.what;
        EXPECT_EQ(result["quest"], (c.lastGoodReachable ? json{{"step", 4}} : json())) << c.what << ": " << said;
        EXPECT_TRUE(result["problem"].get<std::string>().starts_with("the settings file cannot be read: "))
            << c.what << ": " << said;
        EXPECT_EQ(result["stopped"], true) << c.what;
        EXPECT_EQ(result["unsaved"], json::array({"bonds.v1", "roster"})) << c.what;
        EXPECT_EQ(result["writes"], 0) << c.what;
        EXPECT_EQ(result["restored"], false) << c.what << ": the file was not damaged";
        ASSERT_EQ(result["lines"].size(), 1u) << c.what << ": " << said;
        EXPECT_NE(result["lines"][0].get<std::string>().find("cannot read the settings file " + file.string()),
                  std::string::npos)
            << said;

        // What the user had is all there, as it was.
        const bool link = fs::is_symlink(file) || fs::is_symlink(file.parent_path());
        if (link) {
            EXPECT_FALSE(fs::exists(dir.path() / "volume")) << c.what << ": nothing is made where the link leads";
            EXPECT_TRUE(fs::is_symlink(fs::is_symlink(file.parent_path()) ? file.parent_path() : file)) << c.what;
        } else {
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(readFile(file), stored) << c.what;
            EXPECT_EQ(readFile(Defaults::lastGoodFile(file)), lastGood) << c.what;
            EXPECT_EQ(entries(file.parent_path()),
                      (std::vector<std::string>{"defaults.json", "defaults.json.last-good"}))
                << c.what;
        }
        if (c.lastGoodReachable && link)
            EXPECT_EQ(readFile(Defaults::lastGoodFile(file)), lastGood) << c.what;
    }
}

// A store kept as a link (into a dotfiles folder) stays a link: every write,
// and a damaged file's repair, goes to where it leads.
TEST(Defaults, AStoreThatIsALinkStaysALinkAndIsWrittenWhereItLeads)
{
    TempFolder dir;
    const fs::path dotfiles = dir.path() / "dotfiles";
    const fs::path target = dotfiles / "tuftkins.json";
    const fs::path file = dir.path() / "config" / "defaults.json";
    writeFile(target, R"({"roster":["kindlet"]})");
    fs::create_directories(file.parent_path());
    fs::create_symlink("../dotfiles/tuftkins.json", file);
    {
        Defaults d(file, nullptr, 0);
        EXPECT_EQ(d.strings("roster"), std::vector<std::string>{"kindlet"});
        d.set("user", "Ada");
    }
    ASSERT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), "../dotfiles/tuftkins.json");
    EXPECT_EQ(json::parse(readFile(target)), (json{{"roster", {"kindlet"}}, {"user", "Ada"}}));
    EXPECT_EQ(entries(dotfiles), std::vector<std::string>{"tuftkins.json"});
    EXPECT_EQ(entries(file.parent_path()), (std::vector<std::string>{"defaults.json", "defaults.json.last-good"}));

    // Damaged where it leads: that file is moved aside beside itself, and the
    // last good copy comes back through the link.
    Defaults(file, nullptr, 0);
    writeFile(target, "{\"roster\":");
    std::vector<std::string> lines;
    Defaults d(file, [&](const std::string& l) { lines.push_back(l); }, 12);
    EXPECT_EQ(d.string("user"), "Ada");
    ASSERT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readFile(dotfiles / "tuftkins.json.bad-12"), "{\"roster\":");
    EXPECT_EQ(json::parse(readFile(target)).at("user"), "Ada");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("tuftkins.json.bad-12"), std::string::npos) << lines[0];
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
        EXPECT_EQ(d.unsavedKeys(), std::vector<std::string>{"user"});

        // Space is free again: the next flush saves without another change.
        disk.full = false;
        d.flush();
        EXPECT_EQ(json::parse(readFile(file)), (json{{"user", "Ada"}}));
        EXPECT_EQ(d.saveProblem(), std::nullopt);
        EXPECT_EQ(d.unsavedKeys(), std::vector<std::string>{});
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

TEST(Defaults, ValuesThatOnlyDriftWaitForAWriteTheUserWouldMissOrTheFlushOfAll)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    Defaults d(file, nullptr, 0);
    d.deferWrites();
    d.set("roster", json{"kindlet"});
    d.flush();
    ASSERT_EQ(d.writes(), 1);
    // An idle hour of snow settling costs no write.
    for (int i = 1; i <= 120; ++i) {
        d.setDrifting("house.snow", 0.01 * i);
        d.flush();
    }
    EXPECT_EQ(d.writes(), 1);
    EXPECT_EQ(d.number("house.snow"), 1.2);
    EXPECT_TRUE(d.drifted());
    EXPECT_EQ(d.unsavedKeys(), std::vector<std::string>{"house.snow"});
    // A change the user would miss takes the drift along.
    d.set("roster", json{"kindlet", "flurrie"});
    d.flush();
    EXPECT_EQ(d.writes(), 2);
    EXPECT_FALSE(d.drifted());
    EXPECT_EQ(json::parse(readFile(file)).at("house.snow"), 1.2);
    // At quit what drifted goes out too; the same value again is no drift.
    d.setDrifting("house.snow", 2.0);
    d.setDrifting("moss.care", 0.0);
    d.flushAll();
    EXPECT_EQ(d.writes(), 3);
    EXPECT_EQ(Defaults(file, nullptr, 0).number("house.snow"), 2.0);
    d.setDrifting("house.snow", 2.0);
    d.flushAll();
    EXPECT_EQ(d.writes(), 3);
}

TEST(Defaults, TheFileIsCompactAndAnIndentedFileOfAnOlderVersionReadsTheSame)
{
    TempFolder dir;
    const fs::path file = dir.path() / "defaults.json";
    const json values = {{"roster", {"kindlet", "flurrie"}},
                         {"daylog.v1", {{"2026-03-07", {{"tasks", 3}, {"edits", 41}, {"minutes", 0.5}}}}},
                         {"chat.kindlet", {{{"role", "user"}, {"text", "hi there"}}}}};
    writeFile(file, values.dump(1, '\t') + "\n");
    Defaults d(file, nullptr, 0);
    EXPECT_EQ(*d.find("daylog.v1"), values.at("daylog.v1"));
    d.set("sounds.enabled", true);
    json expected = values;
    expected["sounds.enabled"] = true;
    EXPECT_EQ(readFile(file), expected.dump() + "\n");
    EXPECT_EQ(*Defaults(file, nullptr, 0).find("chat.kindlet"), values.at("chat.kindlet"));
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
