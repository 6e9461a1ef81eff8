// Camera, microphone, audio output and battery from fixture /proc and /sys
// trees.

#include "Sensing/LinuxSignals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SignalsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() /
                ("tuftkins-signals-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "proc");
        fs::create_directories(root_ / "sys/class/power_supply");
    }
    void TearDown() override { fs::remove_all(root_); }

    // The process holds `target` open as file descriptor `fd`.
    void open(int pid, int fd, const std::string& target)
    {
        const fs::path dir = root_ / "proc" / std::to_string(pid) / "fd";
        fs::create_directories(dir);
        fs::create_directory_symlink(target, dir / std::to_string(fd));
    }
    void write(const fs::path& relative, const std::string& text)
    {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    LinuxSystemSignals signals(std::int64_t own = 1) { return LinuxSystemSignals(root_, own); }

    fs::path root_;
};

}  // namespace

TEST_F(SignalsTree, CameraIsInUseWhileAProgramHoldsAVideoDevice)
{
    write("dev/video0", "");
    open(10, 0, "/dev/null");
    open(10, 3, "/dev/snd/pcmC0D0c");
    fs::create_directories(root_ / "proc/self");  // not a process number
    EXPECT_FALSE(signals().cameraInUse());
    open(11, 7, "/dev/video0");
    EXPECT_TRUE(signals().cameraInUse());
}

TEST_F(SignalsTree, MicrophoneCountsOtherProgramsCaptureDevicesOnly)
{
    open(10, 3, "/dev/snd/pcmC0D0p");   // playback
    open(10, 4, "/dev/snd/controlC0");  // mixer
    open(10, 5, "/dev/snd/pcmCD0c");
    open(10, 6, "/dev/snd/pcmC0D0cx");
    open(10, 7, "/dev/snd/pcmC0D0");
    write("dev/snd/pcmC1D2c", "");
    EXPECT_FALSE(signals().microphoneInUse());
    open(20, 5, "/dev/snd/pcmC1D2c");
    EXPECT_TRUE(signals(10).microphoneInUse());
    EXPECT_FALSE(signals(20).microphoneInUse()) << "this program's own recording does not count";
}

// Without the device nodes nothing can hold them: the processes' open files
// are not read at all (a stale link here would otherwise count).
TEST_F(SignalsTree, NoDeviceNodeMeansNoCameraAndNoMicrophone)
{
    open(11, 7, "/dev/video0");
    open(20, 5, "/dev/snd/pcmC1D2c");
    write("dev/snd/pcmC1D2p", "");
    write("dev/snd/controlC1", "");
    EXPECT_FALSE(signals().cameraInUse());
    EXPECT_FALSE(signals(10).microphoneInUse());
    write("dev/video0", "");
    write("dev/snd/pcmC1D2c", "");
    EXPECT_TRUE(signals().cameraInUse());
    EXPECT_TRUE(signals(10).microphoneInUse());
}

TEST_F(SignalsTree, PlayingAudioNeedsThatProgramsPlaybackStreamRunning)
{
    open(30, 3, "/dev/snd/pcmC0D3p");
    write("proc/asound/card0/pcm3p/sub0/status", "state: PREPARED\n");
    EXPECT_FALSE(signals().isPlayingAudio(30));
    write("proc/asound/card0/pcm3p/sub0/status", "state: RUNNING\nowner_pid   : 30\n");
    EXPECT_TRUE(signals().isPlayingAudio(30));
    EXPECT_FALSE(signals().isPlayingAudio(31)) << "a pid without a stream";
    EXPECT_FALSE(signals().isPlayingAudio(0));
}

TEST_F(SignalsTree, BatteryChargeAndPower)
{
    EXPECT_FALSE(signals().battery()) << "no battery";

    write("sys/class/power_supply/hidpp_battery_0/type", "Battery\n");
    write("sys/class/power_supply/hidpp_battery_0/scope", "Device\n");
    write("sys/class/power_supply/hidpp_battery_0/capacity", "90\n");
    EXPECT_FALSE(signals().battery()) << "a mouse's battery is not the machine's";

    write("sys/class/power_supply/BAT0/type", "Battery\n");
    write("sys/class/power_supply/BAT0/energy_full", "0\n");
    write("sys/class/power_supply/BAT0/energy_now", "10\n");
    EXPECT_FALSE(signals().battery()) << "a full charge of 0 is skipped";

    write("sys/class/power_supply/BAT1/type", "Battery\n");
    write("sys/class/power_supply/BAT1/charge_full", "60\n");
    write("sys/class/power_supply/BAT1/charge_now", "47\n");
    write("sys/class/power_supply/BAT1/status", "Discharging\n");
    auto b = signals().battery();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->percent, 78);
    EXPECT_FALSE(b->charging);

    write("sys/class/power_supply/AC/type", "Mains\n");
    write("sys/class/power_supply/AC/online", "1\n");
    b = signals().battery();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->percent, 78);
    EXPECT_TRUE(b->charging);

    write("sys/class/power_supply/AC/online", "0\n");
    write("sys/class/power_supply/BAT1/status", "Charging\n");
    EXPECT_FALSE(signals().battery()->charging) << "the mains supply says unplugged";
}
