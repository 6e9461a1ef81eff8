// The X11 backend against a real X server: a private Xvfb that the fixture
// starts on a free display and stops again.

#include "Clocks.h"
#include "Input.h"

#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class X11SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists("/usr/bin/Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        int number = 300 + static_cast<int>(::getpid() % 400);
        while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
               std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            ++number;
        display_ = ":" + std::to_string(number);
        xvfb_ = ::fork();
        if (xvfb_ == 0) {
            std::freopen("/dev/null", "w", stderr);
            ::execl("/usr/bin/Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";
        const char* old = std::getenv("DISPLAY");
        oldDisplay_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("DISPLAY", display_.c_str(), 1);
    }

    void TearDown() override
    {
        if (oldDisplay_)
            ::setenv("DISPLAY", oldDisplay_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGTERM);
            ::waitpid(xvfb_, nullptr, 0);
        }
    }

    std::string display_;
    std::optional<std::string> oldDisplay_;
    pid_t xvfb_ = -1;
};

TEST_F(X11SessionTest, ReadsThePointerInModelCoordinatesAndTheIdleTime)
{
    auto session = X11Session::open([] { return 1080.0; });
    ASSERT_TRUE(session);
    const PointerState p = session->pointer();
    ASSERT_TRUE(p.position);
    // Xvfb starts the pointer in the middle of its screen.
    EXPECT_EQ(*p.position, (PointerState::Point{960, 1080 - 540}));
    EXPECT_FALSE(p.control || p.option || p.shift || p.command || p.button);

    const auto idle = session->idleSeconds();
    ASSERT_TRUE(idle);
    EXPECT_GE(*idle, 0);
    // Nobody typed: the last key press lies far back.
    SystemClocks clocks;
    EXPECT_GT(session->secondsSinceKeyPress(clocks.media()), 1000);
    EXPECT_GT(session->secondsSinceKeyPress(clocks.media()), 1000);
}

TEST(X11Session, NoDisplayGivesNoSession)
{
    const char* old = std::getenv("DISPLAY");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(X11Session::open([] { return 0.0; }));
    ::setenv("DISPLAY", ":12345", 1);  // nothing listens there
    EXPECT_FALSE(X11Session::open([] { return 0.0; }));
    if (saved)
        ::setenv("DISPLAY", saved->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

}  // namespace
