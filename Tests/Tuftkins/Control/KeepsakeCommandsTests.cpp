#include "Control/ControlDispatcher.h"

#include "FakeControlHost.h"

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
