// The tests' private X server ends what they started on it, even a program
// that never ends when asked (as fluxbox can hang in its handler for the
// signal), so no test waits forever and none leaves a process behind.

#include "WaitUntil.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

// The program the process runs now, from /proc.
std::string xvfbProgramOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Runs `end` on a thread of its own and waits a while for it; one that hangs
// is freed by killing `stubborn` outright. Whether it ended by itself.
template <class End>
bool xvfbEndsInTime(End end, pid_t stubborn)
{
    std::atomic<bool> done{false};
    std::thread ending([&] {
        end();
        done = true;
    });
    const bool inTime = waitUntil([&] { return done.load(); }, std::chrono::seconds(15));
    if (!inTime)
        ::kill(stubborn, SIGKILL);
    ending.join();
    return inTime;
}

}  // namespace

TEST(XvfbDisplay, AProgramThatIgnoresTheAskToEndIsEndedAllTheSame)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "")
        << "not installed; the test command installs every program the tests use";
    auto display = std::make_unique<XvfbDisplay>();
    ASSERT_TRUE(display->ok()) << "Xvfb did not start";
    // The ignored signal stays ignored across the exec.
    const std::vector<std::string> stubborn{"sh", "-c", "trap '' TERM; exec sleep 600"};
    const pid_t stopped = display->start(stubborn);
    const pid_t left = display->start(stubborn);
    ASSERT_TRUE(waitUntil([&] { return xvfbProgramOf(stopped) == "sleep" && xvfbProgramOf(left) == "sleep"; }));

    EXPECT_TRUE(xvfbEndsInTime([&] { display->stop(stopped); }, stopped)) << "stop() waited on it forever";
    EXPECT_NE(::kill(stopped, 0), 0) << "it is still there";
    // The one left running when the display goes.
    EXPECT_TRUE(xvfbEndsInTime([&] { display.reset(); }, left)) << "the display waited on it forever";
    EXPECT_NE(::kill(left, 0), 0) << "it is still there";
}
