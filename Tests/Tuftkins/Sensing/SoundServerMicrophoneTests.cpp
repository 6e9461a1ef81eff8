// The microphone from the sound server's recording streams, and the /proc
// reading where no server answers.

#include "Sensing/DesktopSignals.h"
#include "Sensing/SoundServerMicrophone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t ownPID = 4242;

TEST(SoundServerMicrophone, RecordingOnARealSourceCountsMonitorsDoNot)
{
    const std::vector<SoundSource> sources = {{0, true}, {1, false}, {2, false}};
    struct Case {
        const char* what;
        std::vector<RecordingStream> streams;
        bool inUse;
    };
    const Case cases[] = {
        {"no streams", {}, false},
        {"a recorder of what the speakers play", {{0, 100}}, false},
        {"a recorder of the microphone", {{1, 100}}, true},
        {"a recorder that does not say who it is", {{2, std::nullopt}}, true},
        {"one monitor and one microphone stream", {{0, 100}, {2, 101}}, true},
        {"this program's own recording", {{1, ownPID}}, false},
        {"a source that appeared after the list was read", {{7, 100}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(microphoneRecorded(c.streams, sources, ownPID), c.inUse) << c.what;
    EXPECT_FALSE(microphoneRecorded({}, {}, ownPID)) << "a server without sources";
}

// Points libpulse at a socket nobody listens on, and back afterwards.
class NoSoundServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* was = std::getenv("PULSE_SERVER"))
            previous_ = was;
        const fs::path nowhere = fs::temp_directory_path() / ("tuftkins-no-pulse-" + std::to_string(::getpid()));
        ::setenv("PULSE_SERVER", ("unix:" + nowhere.string()).c_str(), 1);
    }
    void TearDown() override
    {
        if (previous_)
            ::setenv("PULSE_SERVER", previous_->c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }

private:
    std::optional<std::string> previous_;
};

TEST_F(NoSoundServer, AnswersNothingInsteadOfNotInUse)
{
    EXPECT_EQ(soundServerMicrophoneInUse(ownPID, std::chrono::milliseconds(2000)), std::nullopt);
}

// A /proc tree in which one other program holds the capture device open.
class RecordingInProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() /
                ("tuftkins-mic-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "proc/10/fd");
        fs::create_symlink("/dev/snd/pcmC0D0c", root_ / "proc/10/fd/3");
        fs::create_directories(root_ / "dev/snd");
        std::ofstream(root_ / "dev/snd/pcmC0D0c").flush();
    }
    void TearDown() override { fs::remove_all(root_); }

    DesktopSignals signals(DesktopSignals::SoundServerMicrophone server)
    {
        return DesktopSignals(std::make_unique<LinuxSystemSignals>(root_, ownPID), std::move(server));
    }

    fs::path root_;
};

TEST_F(RecordingInProc, WithoutASoundServerProcDecides)
{
    EXPECT_TRUE(signals([] { return std::nullopt; }).microphoneInUse());
    EXPECT_TRUE(signals({}).microphoneInUse());
}

TEST_F(RecordingInProc, TheSoundServerDecidesWhenItAnswers)
{
    // Behind a sound server the capture device is the server's own: /proc
    // sees it open even when nobody records.
    EXPECT_FALSE(signals([] { return std::optional<bool>(false); }).microphoneInUse());
    EXPECT_TRUE(signals([] { return std::optional<bool>(true); }).microphoneInUse());
}

}  // namespace
