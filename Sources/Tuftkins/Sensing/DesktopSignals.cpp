#include "Sensing/DesktopSignals.h"

#include "Sensing/BusAt.h"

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

// A media player that hangs must not leave a round of questions open for long.
constexpr int playerAnswerWithinMs = 2000;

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

}  // namespace

// One round of questions to the media players: how many have still to
// answer, and whether one said it plays.
struct DesktopSignals::PlayerRound {
    qsizetype waiting = 0;
    bool playing = false;
};

DesktopSignals::DesktopSignals(std::unique_ptr<LinuxSystemSignals> devices,
                               SoundServerMicrophone soundServerMicrophone, std::string systemBus,
                               std::string sessionBus)
    : devices_(std::move(devices)), soundServerMicrophone_(std::move(soundServerMicrophone)),
      systemBus_(std::move(systemBus)), sessionBus_(std::move(sessionBus))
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
    QDBusConnection bus = busAt(systemBus_, QDBusConnection::SystemBus, "power");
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
        new QDBusPendingCallWatcher(busAt(systemBus_, QDBusConnection::SystemBus, "power").asyncCall(question, powerAnswerWithinMs), calls_.get());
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
    if (!askingPlayers_)
        askPlayers();
    return musicPlaying_;
}

void DesktopSignals::askPlayers()
{
    if (sessionBus_.empty() && !sessionBusNamed())
        return;
    QDBusConnection bus = busAt(sessionBus_, QDBusConnection::SessionBus, "players");
    if (!bus.isConnected()) {
        musicPlaying_ = false;
        return;
    }
    if (!playerCalls_)
        playerCalls_ = std::make_unique<QObject>();
    askingPlayers_ = true;
    const QDBusMessage list =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto* names = new QDBusPendingCallWatcher(bus.asyncCall(list, playerAnswerWithinMs), playerCalls_.get());
    QObject::connect(names, &QDBusPendingCallWatcher::finished, playerCalls_.get(),
                     [this, bus](QDBusPendingCallWatcher* call) mutable {
                         call->deleteLater();
                         const QDBusPendingReply<QStringList> reply = *call;
                         QStringList players;
                         if (reply.isValid())
                             for (const QString& name : reply.value())
                                 if (name.startsWith(QStringLiteral("org.mpris.MediaPlayer2.")))
                                     players << name;
                         if (players.isEmpty()) {
                             musicPlaying_ = false;
                             askingPlayers_ = false;
                             return;
                         }
                         auto round = std::make_shared<PlayerRound>();
                         round->waiting = players.size();
                         for (const QString& player : players)
                             askPlayer(bus, player, round);
                     });
}

void DesktopSignals::askPlayer(QDBusConnection& bus, const QString& player, const std::shared_ptr<PlayerRound>& round)
{
    QDBusMessage get = QDBusMessage::createMethodCall(player, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
    get.setAutoStartService(false);
    auto* status = new QDBusPendingCallWatcher(bus.asyncCall(get, playerAnswerWithinMs), playerCalls_.get());
    QObject::connect(status, &QDBusPendingCallWatcher::finished, playerCalls_.get(),
                     [this, round](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *call;
                         if (reply.isValid() && reply.value().variant().toString() == QStringLiteral("Playing"))
                             round->playing = true;
                         if (--round->waiting > 0)
                             return;
                         musicPlaying_ = round->playing;
                         askingPlayers_ = false;
                     });
}
