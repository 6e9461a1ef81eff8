// The desktop's permissions on a private session bus: accessibility counts
// once the AT-SPI bus launcher answers there; screen capture always.

#include "Sensing/Permissions.h"
#include "Sensing/PrivateBus.h"
#include "GuiTestApp.h"
#include "TempFolder.h"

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
    QCoreApplication::processEvents();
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
    const bool answered = pumpQtUntil([&] { return permissions.accessibilityTrusted(); });
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(pumpQtUntil([&] { return !permissions.accessibilityTrusted(); }));
}

TEST(DesktopPermissions, AReadingNeverWaitsForTheBusAndAChangedAnswerIsTold)
{
    GuiTestApp gui;
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    SlowBusService launcher(bus.address, "org.a11y.Bus", "/org/a11y/bus", [](const QDBusMessage& call) {
        return call.createReply(QStringLiteral("unix:path=/tmp/at-spi-test"));
    });
    ASSERT_TRUE(launcher.registered());

    DesktopPermissions permissions(bus.address);
    int told = 0;
    permissions.onChange = [&told] { ++told; };
    // The bus answers only while the event loop runs: a reading that waited
    // for it would never see it answer.
    EXPECT_FALSE(permissions.accessibilityTrusted());
    EXPECT_TRUE(pumpQtUntil([&] { return permissions.accessibilityTrusted(); }));
    EXPECT_EQ(told, 1);

    launcher.leave();
    EXPECT_TRUE(pumpQtUntil([&] { return !permissions.accessibilityTrusted(); }));
    EXPECT_EQ(told, 2);
}

}  // namespace permissions_tests
