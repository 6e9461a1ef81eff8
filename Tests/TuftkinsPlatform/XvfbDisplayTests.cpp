// The tests' private X server ends what they started on it, even a program
// that never ends when asked (as fluxbox can hang in its handler for the
// signal), so no test waits forever and none leaves a process behind; and
// what it starts reads nothing of the user's shell set-up.

#include "WaitUntil.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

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

// The first child of `parent` found in /proc, or -1.
pid_t xvfbChildOf(pid_t parent)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        std::getline(in, line);
        // "pid (comm) state ppid ...": the name may hold anything but the last ")".
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent)
            return std::stoi(name);
    }
    return -1;
}

}  // namespace

TEST(XvfbDisplay, ATerminalRunsAPlainShellWhateverTheUsersIs)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xterm"}), "")
        << "not installed; the test command installs every program the tests use";
    // A user's bash reads ~/.bashrc, and a plain shell the file ENV names:
    // what the user keeps there is no test's.
    struct Restore {
        std::optional<std::string> shell, env;
        ~Restore()
        {
            for (const auto& [name, value] : {std::pair("SHELL", shell), std::pair("ENV", env)})
                value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        }
    } restore;
    for (auto [name, kept] : {std::pair("SHELL", &restore.shell), std::pair("ENV", &restore.env)})
        if (const char* value = std::getenv(name))
            *kept = value;
    ::setenv("SHELL", "/bin/bash", 1);
    ::setenv("ENV", "/nonexistent/.shinit", 1);

    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const pid_t terminal = display.start({"xterm", "-geometry", "20x4+0+0"});
    pid_t shell = -1;
    ASSERT_TRUE(waitUntil([&] {
        shell = xvfbChildOf(terminal);
        return shell > 0 && xvfbProgramOf(shell) != "xterm";
    })) << "the terminal started no shell";
    EXPECT_EQ(xvfbProgramOf(shell), "sh");
    std::ifstream in("/proc/" + std::to_string(shell) + "/environ");
    const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ((std::string(1, '\0') + environment).find(std::string("\0ENV=", 5)), std::string::npos) << environment;
}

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
