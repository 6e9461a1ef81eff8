// Low-power mode from power-profiles-daemon on a private bus, with the
// firmware's platform profile where the daemon does not answer.

#include "Sensing/DesktopSignals.h"
#include "Sensing/PrivateBus.h"
#include "GuiTestApp.h"
#include "TempFolder.h"

#include <QDBusVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace power_profile_tests {

const QString service = QStringLiteral("net.hadess.PowerProfiles");
const QString path = QStringLiteral("/net/hadess/PowerProfiles");

TEST(PowerProfile, AReadingNeverWaitsForTheDaemonAndFollowsItsChanges)
{
    GuiTestApp gui;
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    TempFolder root;
    std::filesystem::create_directories(root.path() / "sys/firmware/acpi");
    std::ofstream(root.path() / "sys/firmware/acpi/platform_profile") << "balanced\n";

    QString profile = QStringLiteral("power-saver");
    SlowBusService daemon(bus.address, service, path, [&profile](const QDBusMessage& call) {
        return call.createReply(QVariant::fromValue(QDBusVariant(profile)));
    });
    ASSERT_TRUE(daemon.registered());
    const auto switchTo = [&](const QString& next) {
        profile = next;
        QDBusMessage changed = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << service << QVariantMap{{QStringLiteral("ActiveProfile"), next}} << QStringList{};
        daemon.connection().send(changed);
    };

    DesktopSignals signals(std::make_unique<LinuxSystemSignals>(root.path(), 1), nullptr, bus.address);
    // The daemon answers only while the event loop runs: the first reading
    // is the firmware's, at once.
    EXPECT_FALSE(signals.lowPowerMode());
    EXPECT_TRUE(pumpQtUntil([&] { return signals.lowPowerMode(); }));

    switchTo(QStringLiteral("balanced"));
    EXPECT_TRUE(pumpQtUntil([&] { return !signals.lowPowerMode(); }));
    switchTo(QStringLiteral("power-saver"));
    EXPECT_TRUE(pumpQtUntil([&] { return signals.lowPowerMode(); }));

    // The daemon quits: the firmware's profile decides again.
    daemon.leave();
    EXPECT_TRUE(pumpQtUntil([&] { return !signals.lowPowerMode(); }));
}

}  // namespace power_profile_tests
