#include "Sensing/DesktopSignals.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// A player or daemon that does not answer quickly is taken as silent: the
// calls run on the main thread.
constexpr int dbusAnswerWithinMs = 250;

std::optional<QString> dbusStringProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                                      const QString& interface, const QString& name)
{
    QDBusInterface properties(service, path, "org.freedesktop.DBus.Properties", bus);
    if (!properties.isValid())
        return std::nullopt;
    properties.setTimeout(dbusAnswerWithinMs);
    const QDBusReply<QDBusVariant> reply = properties.call("Get", interface, name);
    if (!reply.isValid())
        return std::nullopt;
    return reply.value().variant().toString();
}

// Asking Qt for a bus that does not exist still starts the D-Bus library,
// which keeps buffers to the end: look for the bus first.
bool sessionBusNamed()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

bool systemBusReachable()
{
    if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address && *address)
        return true;
    std::error_code ec;
    return std::filesystem::exists("/run/dbus/system_bus_socket", ec);
}

}  // namespace

DesktopSignals::DesktopSignals(std::unique_ptr<LinuxSystemSignals> devices,
                               SoundServerMicrophone soundServerMicrophone)
    : devices_(std::move(devices)), soundServerMicrophone_(std::move(soundServerMicrophone))
{
}

bool DesktopSignals::microphoneInUse()
{
    if (soundServerMicrophone_)
        if (const auto inUse = soundServerMicrophone_())
            return *inUse;
    return devices_->microphoneInUse();
}

bool DesktopSignals::lowPowerMode()
{
    if (!systemBusReachable())
        return devices_->lowPowerMode();
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered("net.hadess.PowerProfiles").value()) {
        if (const auto profile = dbusStringProperty(bus, "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles",
                                                "net.hadess.PowerProfiles", "ActiveProfile"))
            return *profile == "power-saver";
    }
    return devices_->lowPowerMode();
}

bool DesktopSignals::musicPlaying()
{
    if (!sessionBusNamed())
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (!names.isValid())
        return false;
    for (const QString& name : names.value()) {
        if (!name.startsWith("org.mpris.MediaPlayer2."))
            continue;
        if (dbusStringProperty(bus, name, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", "PlaybackStatus") ==
            std::optional<QString>("Playing"))
            return true;
    }
    return false;
}
