#include "Control/ControlDispatcher.h"

#include "Control/CommandFamilies.h"
#include "Keepsakes/VillagePage.h"

#include "FakeControlHost.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

struct Keepsakes : ::testing::Test {
    FakeControlHost host;
    ControlDispatcher dispatcher{host};

    ControlReply post(const std::string& path, const ControlQuery& query = {})
    {
        return dispatcher.handleControl("POST", path, query);
    }
};

TEST_F(Keepsakes, SnapshotAnswersTheFileWritten)
{
    host.snapshotFile = "/home/ann/Pictures/Tuftkins/Village 2025-03-07 09.05.png";
    EXPECT_EQ(post("snapshot"),
              (ControlReply{200, R"({"ok":true,"path":"/home/ann/Pictures/Tuftkins/Village 2025-03-07 09.05.png"})"}));
    EXPECT_EQ(host.snapshots, 1);
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(Keepsakes, SnapshotThatMadeNothingIsAFailure)
{
    EXPECT_EQ(post("/Snapshot/"), (ControlReply{500, R"({"ok":false})"}));
    EXPECT_EQ(dispatcher.handleControl("GET", "snapshot", {}).status, 405);
    EXPECT_EQ(host.snapshots, 1);
}

// A home folder "ann" beside a folder "ann2", each holding a recording.
struct GifHome : Keepsakes {
    QTemporaryDir root;
    std::filesystem::path top{root.path().toStdString()};
    std::filesystem::path home = top / "ann";

    GifHome()
    {
        std::filesystem::create_directories(home / "Movies");
        std::filesystem::create_directories(top / "ann2");
        std::ofstream(home / "Movies" / "clip.mov") << "movie";
        std::ofstream(top / "ann2" / "clip.mov") << "movie";
        std::filesystem::create_symlink(top / "ann2" / "clip.mov", home / "Movies" / "away.mov");
        host.home = home.string();
    }

    ControlReply gif(const std::string& path) { return post("gif", {{"path", path}}); }
};

TEST_F(GifHome, OnlyAnExistingRecordingInsideHomeIsRead)
{
    const ControlReply refused{400, R"({"ok":false,"error":"path must be a recording in your home folder"})"};
    for (const std::string& path : {(top / "ann2" / "clip.mov").string(),
                                    (home / ".." / "ann2" / "clip.mov").string(),
                                    (home / "Movies" / "away.mov").string(),
                                    (home / "Movies" / "missing.mov").string(),
                                    (home / "Movies").string(),
                                    home.string(),
                                    std::string()})
        EXPECT_EQ(gif(path), refused) << path;
    EXPECT_EQ(post("gif"), refused);
    EXPECT_TRUE(host.gifAsked.empty());

    const std::string clip = (home / "Movies" / "clip.mov").string();
    // Written as the shell sends it: percent-encoded, with a "." step.
    std::string encoded = (home / "Movies" / "." / "clip.mov").string();
    for (std::size_t at = encoded.find('/'); at != std::string::npos; at = encoded.find('/', at + 3))
        encoded.replace(at, 1, "%2F");
    const ControlReply made = gif(encoded);
    EXPECT_EQ(made.status, 200);
    ASSERT_EQ(host.gifAsked, std::vector<std::string>{std::filesystem::canonical(clip).string()});
    EXPECT_NE(made.body.find("clip.gif\"}"), std::string::npos);
    EXPECT_TRUE(host.rates.empty());
}

TEST_F(GifHome, AnUnreadableRecordingIsAServerFailure)
{
    host.gifMade = false;
    EXPECT_EQ(gif((home / "Movies" / "clip.mov").string()),
              (ControlReply{500, R"({"ok":false,"error":"couldn't read that recording"})"}));
}

}  // namespace

namespace {

Bonsai treeSeenAt(const std::string& project, double lastSeen)
{
    Bonsai tree = Bonsai::planted(project, 1'700'000'000);
    tree.lastSeen = lastSeen;
    return tree;
}

struct Cards : Keepsakes {
    Cards()
    {
        host.world().bonsaiBook.trees = {treeSeenAt("team/app", 50), treeSeenAt("site", 90),
                                         treeSeenAt("notes", 90)};
    }
};

TEST_F(Cards, TheNamedProjectsTreeOrTheOneWorkedOnLast)
{
    EXPECT_EQ(post("card", {{"project", "team%2Fapp"}}),
              (ControlReply{200, R"({"ok":true,"path":"/home/ann/Pictures/Tuftkins/Tree team/app.png"})"}));
    // Blank after decoding reads as no project: the latest, the earlier one of equals.
    post("card", {{"project", ""}});
    post("card");
    EXPECT_EQ(host.cardsAsked, (std::vector<std::string>{"team/app", "site", "site"}));
}

TEST_F(Cards, UnknownProjectOrEmptyBookIsNotFoundAndNothingMadeIsAFailure)
{
    EXPECT_EQ(post("card", {{"project", "nope"}}), (ControlReply{404, R"({"ok":false,"error":"no tree for that project"})"}));
    host.world().bonsaiBook.trees.clear();
    EXPECT_EQ(post("card").status, 404);
    EXPECT_TRUE(host.cardsAsked.empty());
    host.world().bonsaiBook.trees = {treeSeenAt("site", 1)};
    host.cardMade = false;
    EXPECT_EQ(post("card"), (ControlReply{500, R"({"ok":false})"}));
}

}  // namespace

namespace {

TEST_F(Keepsakes, ForestAnswersItsFileOrThatThereAreNoTrees)
{
    EXPECT_EQ(post("forest"), (ControlReply{404, R"({"ok":false,"error":"no trees yet"})"}));
    host.forestFile = "/home/ann/Pictures/Tuftkins/Forest 2025-03-07 09.05.png";
    EXPECT_EQ(post("forest"),
              (ControlReply{200, R"({"ok":true,"path":"/home/ann/Pictures/Tuftkins/Forest 2025-03-07 09.05.png"})"}));
}

}  // namespace

namespace {

TEST(WrappedMonth, TwoNumbersWithAMonthInRangeElseToday)
{
    const double now = static_cast<double>(QDateTime(QDate(2026, 7, 15), QTime(12, 0)).toSecsSinceEpoch());
    struct Case {
        std::string text;
        std::pair<int, int> month;
    };
    const std::vector<Case> cases{
        {"2025-3", {2025, 3}},   {"2025-03", {2025, 3}}, {"2025-x-3", {2025, 3}}, {"--2025--3-", {2025, 3}},
        {"2025-13", {2026, 7}},  {"march", {2026, 7}},   {"", {2026, 7}},         {"2025-3-1", {2026, 7}},
        {"2025-0", {2026, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlCommands::monthAsked(c.text, now), c.month) << c.text;
}

TEST_F(Keepsakes, WrappedSampleOrAGatheredMonthThatHasWork)
{
    host.now = static_cast<double>(QDateTime(QDate(2026, 7, 15), QTime(12, 0)).toSecsSinceEpoch());
    EXPECT_EQ(post("wrapped", {{"month", "2025-3"}}),
              (ControlReply{404,
                            R"x({"ok":false,"error":"nothing logged for that month yet (try tuftkin 'wrapped?sample=1')"})x"}));
    EXPECT_TRUE(host.wrappedSaved.empty());
    host.monthEdits = 4;
    EXPECT_EQ(post("wrapped", {{"month", "2025-3"}}).status, 200);
    EXPECT_EQ(post("wrapped").status, 200);
    EXPECT_EQ(host.monthsGathered,
              (std::vector<std::pair<int, int>>{{2025, 3}, {2025, 3}, {2026, 7}}));
    // The sample is never gathered and never refused.
    host.monthEdits = 0;
    EXPECT_EQ(post("wrapped", {{"sample", "1"}, {"month", "2025-3"}}),
              (ControlReply{200, R"({"ok":true,"path":"/home/ann/Pictures/Tuftkins/Wrapped.png"})"}));
    EXPECT_EQ(host.monthsGathered.size(), 3u);
    ASSERT_EQ(host.wrappedSaved.size(), 3u);
    EXPECT_EQ(host.wrappedSaved.back().month, 7);
    EXPECT_EQ(host.wrappedSaved.back().trees.size(), 3u);
}

}  // namespace

namespace {

// A home folder "ann" beside "ann2", for the village page's folder checks.
struct PageHome : Keepsakes {
    QTemporaryDir root;
    std::filesystem::path top{root.path().toStdString()};
    std::filesystem::path home = top / "ann";

    PageHome()
    {
        std::filesystem::create_directories(home / "Documents");
        std::filesystem::create_directories(top / "ann2");
        std::ofstream(home / "Documents" / "thesis.txt") << "mine";
        host.home = home.string();
    }
};

TEST_F(PageHome, WritesIntoTheDefaultFolderOrOneInsideHome)
{
    EXPECT_EQ(post("village-page").status, 200);
    EXPECT_EQ(post("village-page", {{"dir", "~%2Fsite"}}).status, 200);
    EXPECT_EQ(post("village-page", {{"dir", (home / "a" / ".." / "b").string()}}).status, 200);
    const auto canonicalHome = std::filesystem::canonical(home);
    EXPECT_EQ(host.pageFolders, (std::vector<std::string>{
                                    (canonicalHome / "Pictures" / "Tuftkins" / "Village Page").string(),
                                    (canonicalHome / "site").string(), (canonicalHome / "b").string()}));
}

TEST_F(PageHome, RefusesFoldersOutsideHomeAndOtherPeoplesFolders)
{
    std::filesystem::create_symlink(top / "ann2", home / "out");
    const std::vector<std::string> refused{
        (top / "ann2").string(),          // a sibling whose name starts like home's
        (home / ".." / "ann2").string(),  // climbs out
        (home / "out" / "page").string(), // a link that leads out
        "/tmp",
        "~",                                         // home itself holds the user's files
        (home / "Documents").string(),               // a folder of someone else's files
        (home / "Documents" / "thesis.txt").string(), // a file
    };
    for (const std::string& dir : refused)
        EXPECT_EQ(post("village-page", {{"dir", dir}}),
                  (ControlReply{500, R"({"ok":false,"error":"couldn't write the page there"})"}))
            << dir;
    EXPECT_TRUE(host.pageFolders.empty());

    // A folder an earlier page was written into is written again.
    std::filesystem::create_directories(home / "site");
    std::ofstream(home / "site" / "index.html") << "old";
    EXPECT_EQ(post("village-page", {{"dir", "~/site"}}).status, 500);
    std::ofstream(home / "site" / VillagePage::markerFile) << "";
    EXPECT_EQ(post("village-page", {{"dir", "~/site"}}).status, 200);
    host.pageWritten = false;
    EXPECT_EQ(post("village-page", {{"dir", "~/site"}}).status, 500);
}

}  // namespace

namespace {

TEST_F(Keepsakes, TimelapseTakesTodaysPicturesThenMakesTheGifOrTheMovie)
{
    EXPECT_EQ(post("timelapse", {{"project", "team%2Fapp"}}),
              (ControlReply{404, R"({"ok":false,"error":"no daily pictures of that tree yet"})"}));
    // A project blank after decoding asks for the village movie.
    EXPECT_EQ(post("timelapse", {{"project", ""}}),
              (ControlReply{404, R"({"ok":false,"error":"no daily postcards yet"})"}));
    EXPECT_EQ(host.timeLapseTrail, (std::vector<std::string>{"daily", "gif team/app", "daily", "movie"}));
    host.movieFile = "/home/ann/Movies/Tuftkins/Village time-lapse.mp4";
    EXPECT_EQ(post("timelapse"),
              (ControlReply{200, R"({"ok":true,"path":"/home/ann/Movies/Tuftkins/Village time-lapse.mp4"})"}));
    host.treeGifFile = "/home/ann/Movies/Tuftkins/Tree site growing.gif";
    EXPECT_EQ(post("timelapse", {{"project", "site"}}).status, 200);
}

}  // namespace
