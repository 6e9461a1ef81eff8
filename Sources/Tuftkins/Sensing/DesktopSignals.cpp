#include "Sensing/DesktopSignals.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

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

QString powerService() { return QStringLiteral("net.hadess.PowerProfiles"); }
QString powerPath() { return QStringLiteral("/net/hadess/PowerProfiles"); }
// A daemon that hangs must not leave the question open for long.
constexpr int powerAnswerWithinMs = 2000;

QDBusConnection systemBusAt(const std::string& address)
{
    if (address.empty())
        return QDBusConnection::systemBus();
    const QString text = QString::fromStdString(address);
    return QDBusConnection::connectToBus(text, QStringLiteral("tuftkins-power ") + text);
}

}  // namespace

DesktopSignals::DesktopSignals(std::unique_ptr<LinuxSystemSignals> devices,
                               SoundServerMicrophone soundServerMicrophone, std::string systemBus)
    : devices_(std::move(devices)), soundServerMicrophone_(std::move(soundServerMicrophone)),
      systemBus_(std::move(systemBus))
{
}

DesktopSignals::~DesktopSignals() = default;

bool DesktopSignals::microphoneInUse()
{
    if (soundServerMicrophone_)
        if (const auto inUse = soundServerMicrophone_())
            return *inUse;
    return devices_->microphoneInUse();
}

bool DesktopSignals::lowPowerMode()
{
    if (!watchingPower_)
        watchPowerProfiles();
    if (powerSaver_)
        return *powerSaver_;
    return devices_->lowPowerMode();
}

void DesktopSignals::watchPowerProfiles()
{
    watchingPower_ = true;
    if (systemBus_.empty() && !systemBusReachable())
        return;
    QDBusConnection bus = systemBusAt(systemBus_);
    if (!bus.isConnected())
        return;
    calls_ = std::make_unique<QObject>();
    auto* owner = new QDBusServiceWatcher(powerService(), bus, QDBusServiceWatcher::WatchForOwnerChange, calls_.get());
    QObject::connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, calls_.get(),
                     [this](const QString&, const QString&, const QString& newOwner) {
                         if (newOwner.isEmpty())
                             powerSaver_.reset();
                         else
                             askPowerProfile();
                     });
    // A D-Bus signal reaches only a slot; a zero-time timer's start() stands
    // in for one, and its timeout asks for the new profile.
    auto* changed = new QTimer(calls_.get());
    changed->setSingleShot(true);
    changed->setInterval(0);
    QObject::connect(changed, &QTimer::timeout, calls_.get(), [this] { askPowerProfile(); });
    bus.connect(powerService(), powerPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), changed, SLOT(start()));
    askPowerProfile();
}

void DesktopSignals::askPowerProfile()
{
    if (askingPower_) {
        askPowerAgain_ = true;
        return;
    }
    QDBusMessage question = QDBusMessage::createMethodCall(powerService(), powerPath(),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
    question << powerService() << QStringLiteral("ActiveProfile");
    // A daemon that is not running stays so: the firmware's profile answers.
    question.setAutoStartService(false);
    askingPower_ = true;
    auto* pending =
        new QDBusPendingCallWatcher(systemBusAt(systemBus_).asyncCall(question, powerAnswerWithinMs), calls_.get());
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, calls_.get(), [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        askingPower_ = false;
        if (reply.isValid())
            powerSaver_ = reply.value().variant().toString() == QStringLiteral("power-saver");
        else
            powerSaver_.reset();
        if (askPowerAgain_) {
            askPowerAgain_ = false;
            askPowerProfile();
        }
    });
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
