// The desktop's permissions on a private session bus: accessibility counts
// once the AT-SPI bus launcher answers there; screen capture always.

#include "Sensing/Permissions.h"
#include "GuiTestApp.h"
#include "TempFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace permissions_tests {

// A session bus of the test's own, ended with the test.
struct PrivateBus {
    std::string address;
    pid_t pid = 0;
    PrivateBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, out))
            address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, out))
            pid = static_cast<pid_t>(std::atol(line));
        ::pclose(out);
    }
    ~PrivateBus()
    {
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
};

TEST(DesktopPermissions, AccessibilityIsTheAtSpiBusAnsweringAndCaptureIsAlwaysAllowed)
{
    const std::filesystem::path launcher = "/usr/libexec/at-spi-bus-launcher";
    if (!std::filesystem::exists(launcher))
        GTEST_SKIP() << "no AT-SPI bus launcher";
    GuiTestApp gui;
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";

    DesktopPermissions permissions(bus.address);
    EXPECT_TRUE(permissions.screenCaptureAllowed());
    // Nobody owns the name: asking does not start the launcher either.
    EXPECT_FALSE(permissions.accessibilityTrusted());
    EXPECT_FALSE(permissions.accessibilityTrusted());

    // The launcher on the private bus, with its sockets in a folder of the test.
    TempFolder runtime;
    std::vector<std::string> environment{"DBUS_SESSION_BUS_ADDRESS=" + bus.address,
                                         "XDG_RUNTIME_DIR=" + runtime.path().string(),
                                         "HOME=" + runtime.path().string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = launcher.string();
    std::string immediately = "--launch-immediately";
    char* argv[] = {program.data(), immediately.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    const bool answered = waitUntil([&] { return permissions.accessibilityTrusted(); });
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(waitUntil([&] { return !permissions.accessibilityTrusted(); }));
}

}  // namespace permissions_tests
