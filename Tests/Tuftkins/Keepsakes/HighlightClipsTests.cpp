// Highlight clips: the picture size and file name, the GIF a clip becomes
// (read back with ImageMagick's identify), that no file of anyone else's is
// replaced, and the recording's beat on a fake clock.

#include "Keepsakes/HighlightClips.h"

#include "TempFolder.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>

namespace HighlightClipsTesting {

std::vector<GIFMaker::Frame> pictures(std::size_t count)
{
    std::vector<GIFMaker::Frame> out;
    for (std::size_t i = 0; i < count; ++i) {
        GIFMaker::Frame f;
        f.width = 8;
        f.height = 6;
        f.pixels.assign(48, 0xff000000u | static_cast<std::uint32_t>(i * 40) << 8);
        out.push_back(f);
    }
    return out;
}

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::size_t fileCount(const std::filesystem::path& folder)
{
    if (!std::filesystem::exists(folder))
        return 0;
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// What a program prints, run with its arguments as given (no shell).
std::string output(const std::vector<std::string>& argv)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

TEST(HighlightClips, PicturesAre720WideInProportion)
{
    EXPECT_EQ(HighlightClips::pictureSize(1512, 982), std::make_pair(720, 467));
    EXPECT_EQ(HighlightClips::pictureSize(1920, 1080), std::make_pair(720, 405));
    EXPECT_EQ(HighlightClips::pictureSize(1, 3), std::make_pair(720, 2160));
    EXPECT_EQ(HighlightClips::pictureSize(0, 3), std::make_pair(720, 2160));
}

TEST(HighlightClips, FileNamesCarryTheLocalTime)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_hour = 9;
    t.tm_min = 26;
    t.tm_sec = 53;
    EXPECT_EQ(HighlightClips::fileName("Boost", t), "Boost 2026-03-14 09.26.53.gif");
}

TEST(HighlightClips, FewerThanFourPicturesWriteNothing)
{
    TempFolder temp;
    const auto folder = temp.path() / "Tuftkins" / "Highlights";
    EXPECT_FALSE(HighlightClips::write(pictures(3), folder, "Boost.gif"));
    EXPECT_EQ(fileCount(folder), 0u);
}

TEST(HighlightClips, FourPicturesMakeALoopingGifOfFifthSeconds)
{
    ASSERT_EQ(XvfbDisplay::missing({"identify"}), "");
    TempFolder temp;
    const auto folder = temp.path() / "Tuftkins" / "Highlights";
    const auto file = HighlightClips::write(pictures(4), folder, "Summit 2026-03-14 09.26.53.gif");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, folder / "Summit 2026-03-14 09.26.53.gif");
    EXPECT_EQ(fileCount(folder), 1u) << "no part file is left behind";
    const std::string frames = output({"identify", "-format", "%T %wx%h\n", file->string()});
    EXPECT_EQ(frames, "20 8x6\n20 8x6\n20 8x6\n20 8x6\n");
    // Loops forever: the application extension's count is 0.
    const std::string bytes = contents(*file);
    const auto loop = bytes.find("NETSCAPE2.0");
    ASSERT_NE(loop, std::string::npos);
    EXPECT_EQ(bytes.substr(loop + 11, 5), std::string("\x03\x01\x00\x00\x00", 5));
}

// A busy day cannot fill the disk: the day's clips are counted by their
// names, and past the size the oldest clips go, never another file.
TEST(HighlightClips, TheDaysClipsAreCountedAndTheOldestGoPastTheSize)
{
    TempFolder temp;
    const auto put = [&](const std::string& name, std::size_t bytes, int minutesAgo) {
        std::ofstream(temp.path() / name) << std::string(bytes, 'g');
        std::filesystem::last_write_time(temp.path() / name, std::filesystem::file_time_type::clock::now() -
                                                                 std::chrono::minutes(minutesAgo));
    };
    put("Boost 2026-03-13 23.59.00.gif", 400, 50);
    put("Treasure run 2026-03-14 09.00.00.gif", 300, 40);
    put("Summit 2026-03-14 10.00.00 2.gif", 300, 30);
    put("Boost 2026-03-14 11.00.00.gif", 300, 20);
    put("holiday 2026-03-14.gif", 900, 60);               // the user's own, not a clip's name
    put(".Boost 2026-03-14 12.00.00.gif.part-1", 500, 10);  // being written
    std::tm day{};
    day.tm_year = 126;
    day.tm_mon = 2;
    day.tm_mday = 14;
    EXPECT_EQ(HighlightClips::madeOn(temp.path(), day), 3u);
    day.tm_mday = 13;
    EXPECT_EQ(HighlightClips::madeOn(temp.path(), day), 1u);

    HighlightClips::keepUnder(temp.path(), 700);
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(temp.path()))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Summit 2026-03-14 10.00.00 2.gif", "Boost 2026-03-14 11.00.00.gif",
                                           "holiday 2026-03-14.gif", ".Boost 2026-03-14 12.00.00.gif.part-1"}));
    // The newest clip stays, however large.
    HighlightClips::keepUnder(temp.path(), 1);
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "Boost 2026-03-14 11.00.00.gif"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "Summit 2026-03-14 10.00.00 2.gif"));
}

TEST(HighlightClips, AFileAlreadyThereIsNeverReplaced)
{
    TempFolder temp;
    const auto folder = temp.path();
    {
        std::ofstream mine(folder / "Boost 2026-03-14 09.26.53.gif");
        mine << "the user's own";
    }
    const auto file = HighlightClips::write(pictures(5), folder, "Boost 2026-03-14 09.26.53.gif");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, folder / "Boost 2026-03-14 09.26.53 2.gif");
    EXPECT_EQ(contents(folder / "Boost 2026-03-14 09.26.53.gif"), "the user's own");
}

// Noise, so that each picture's GIF frame is far larger than any buffer
// between the writer and the file.
std::vector<GIFMaker::Frame> noisyPictures(std::size_t count)
{
    std::vector<GIFMaker::Frame> out;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        GIFMaker::Frame f;
        f.width = 720;
        f.height = 405;
        f.pixels.resize(720 * 405);
        for (std::uint32_t& p : f.pixels) {
            state = state * 1664525u + 1013904223u;
            p = 0xff000000u | (state >> 8);
        }
        out.push_back(std::move(f));
    }
    return out;
}

// A clip holds none of its pictures: each is in its hidden file as soon as
// it is added, and the file named at the end is the one the pictures would
// have made all at once, byte for byte.
TEST(HighlightClips, AClipIsWrittenAsItsPicturesComeAndNamedAtTheEnd)
{
    TempFolder temp;
    const auto folder = temp.path() / "Highlights";
    const std::vector<GIFMaker::Frame> shots = noisyPictures(5);
    std::optional<std::filesystem::path> file;
    {
        HighlightClips::ClipFile clip(folder, ".Boost.part-1");
        std::uintmax_t before = 0;
        for (const GIFMaker::Frame& shot : shots) {
            ASSERT_TRUE(clip.add(shot));
            const std::uintmax_t size = std::filesystem::file_size(folder / ".Boost.part-1");
            EXPECT_GT(size, before + 100'000) << "picture " << clip.pictures();
            before = size;
        }
        file = clip.finish("Boost 2026-03-14 09.26.53.gif");
    }
    ASSERT_TRUE(file);
    EXPECT_EQ(fileCount(folder), 1u) << "no part file is left behind";
    const auto allAtOnce = HighlightClips::write(shots, temp.path() / "at once", file->filename().string());
    ASSERT_TRUE(allAtOnce);
    EXPECT_TRUE(contents(*file) == contents(*allAtOnce));

    // Dropped before its end, or ended with too few pictures: nothing stays.
    for (const bool ended : {false, true}) {
        HighlightClips::ClipFile clip(temp.path() / "short", ".Boost.part-2");
        for (const GIFMaker::Frame& shot : pictures(3))
            EXPECT_TRUE(clip.add(shot));
        if (ended)
            EXPECT_FALSE(clip.finish("Boost 2026-03-14 09.27.00.gif"));
    }
    EXPECT_EQ(fileCount(temp.path() / "short"), 0u);

    // At most 140 pictures go in.
    HighlightClips::ClipFile full(temp.path() / "full", ".Summit.part-3");
    const std::vector<GIFMaker::Frame> many = pictures(141);
    for (std::size_t i = 0; i < many.size(); ++i)
        EXPECT_EQ(full.add(many[i]), i < 140) << i;
    EXPECT_EQ(full.pictures(), 140u);
}

class ClipRecording : public ::testing::Test {
public:
    ClipRecorder recorder{ClipRecorder::Host{
        [this] { return now; }, [this](const std::string& name) { begun.push_back(name); },
        [this](std::function<void(bool)> done) { captures.push_back(std::move(done)); },
        [this](std::size_t pictures, const std::string& name) { written.emplace_back(pictures, name); }}};
    double now = 100;
    std::vector<std::string> begun;
    std::vector<std::function<void(bool)>> captures;
    std::vector<std::pair<std::size_t, std::string>> written;

    // Ticks at `rate` until `until`, each capture handed back at once. A
    // rate of a power of two keeps the fake clock's steps exact.
    void run(double until, double rate, bool succeed = true)
    {
        for (; now < until; now += 1 / rate) {
            recorder.tick();
            for (auto& done : captures)
                done(succeed);
            captures.clear();
        }
    }
};

TEST_F(ClipRecording, FivePicturesASecondUntilTheEnd)
{
    recorder.start("Boost", now + 12);
    run(100 + 12.5, 64);
    ASSERT_EQ(written.size(), 1u);
    // A picture every 13 ticks of 1/64 s, the first at once: 60 in 12 s.
    EXPECT_EQ(written[0].first, 60u);
    EXPECT_EQ(written[0].second, "Boost");
    EXPECT_EQ(begun, std::vector<std::string>{"Boost"});
    EXPECT_FALSE(recorder.recording());
}

TEST_F(ClipRecording, AStartWhileRecordingIsIgnored)
{
    recorder.start("Boost", now + 12);
    run(105, 64);
    recorder.start("Summit", now + 26);
    run(100 + 30, 64);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].second, "Boost");
}

TEST_F(ClipRecording, AtMost140PicturesEndTheClipEarly)
{
    recorder.start("Summit", now + 40);
    run(100 + 29, 64);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, 140u);
}

TEST_F(ClipRecording, FailedCapturesGiveAnEmptyClipAndLatePicturesAreDropped)
{
    recorder.start("Boost", now + 2);
    run(100 + 3, 64, false);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, 0u);

    recorder.start("Boost", now + 1);
    recorder.tick();
    ASSERT_EQ(captures.size(), 1u);
    now += 2;
    recorder.tick();  // the end: handed over with no picture
    captures[0](true);
    EXPECT_EQ(written.back().first, 0u);
    EXPECT_FALSE(recorder.recording());
}

// Real pictures of a private X server, written on the worker.
TEST(HighlightClipsX11, AClipOfTheScreenBecomesAGifInTheFolder)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "identify"}), "");
    XvfbDisplay display;
    ASSERT_TRUE(display.ok());
    TempFolder temp;
    std::mutex mutex;
    std::vector<std::function<void()>> mainQueue;
    double now = 50;
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 2;
    when.tm_mday = 14;
    X11ClipSense sense(X11ClipSense::Host{
        [&now] { return now; }, [] { return XRect{0, 0, 1920, 1080}; }, [&temp] { return temp.path(); },
        [&when] { return when; },
        [&](std::function<void()> work) {
            std::lock_guard lock(mutex);
            mainQueue.push_back(std::move(work));
        }});
    auto pump = [&] {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(mutex);
            work.swap(mainQueue);
        }
        for (auto& w : work)
            w();
    };
    ASSERT_TRUE(sense.captureAllowed());
    sense.startClip("Boost", now + 2);
    EXPECT_TRUE(sense.recording());
    // Ten pictures due; each tick waits for the last picture to come back.
    for (; now < 52.5; now += 0.25) {
        sense.clipTick();
        for (int i = 0; i < 500 && sense.recording(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::size_t waiting;
            {
                std::lock_guard lock(mutex);
                waiting = mainQueue.size();
            }
            pump();
            if (waiting > 0)
                break;
        }
    }
    EXPECT_FALSE(sense.recording());
    const auto file = temp.path() / "Boost 2026-03-14 00.00.00.gif";
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string frames = output({"identify", "-format", "%T %wx%h\n", file.string()});
    EXPECT_EQ(frames.size(), std::string("20 720x405\n").size() * 8) << frames;
    EXPECT_EQ(frames.substr(0, 11), "20 720x405\n");
}

}  // namespace HighlightClipsTesting
