#include "Sensing/BusFlagWatch.h"

#include "Sensing/BusAt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QTimer>

#include <utility>

namespace {

// A service that hangs must not leave the question open for long.
constexpr int answerWithinMs = 2000;

}  // namespace

BusFlagWatch::BusFlagWatch(const std::string& address, const char* use, Flag flag,
                           std::function<void(std::optional<bool>)> changed)
    : address_(address), use_(use), flag_(std::move(flag)), changed_(std::move(changed))
{
    QDBusConnection bus = busAt(address_, QDBusConnection::SessionBus, use_);
    if (!bus.isConnected())
        return;
    calls_ = std::make_unique<QObject>();
    auto* owner =
        new QDBusServiceWatcher(flag_.service, bus, QDBusServiceWatcher::WatchForOwnerChange, calls_.get());
    QObject::connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, calls_.get(),
                     [this](const QString&, const QString&, const QString& newOwner) {
                         if (newOwner.isEmpty()) {
                             ++asked_;
                             answered(std::nullopt);
                         } else {
                             ask();
                         }
                     });
    // A D-Bus signal reaches only a slot; a zero-time timer's start() stands
    // in for one, and its timeout asks again, so the word read is the
    // property itself, whatever the signal carried.
    auto* news = new QTimer(calls_.get());
    news->setSingleShot(true);
    news->setInterval(0);
    QObject::connect(news, &QTimer::timeout, calls_.get(), [this] { ask(); });
    for (const QString& signal : flag_.news)
        bus.connect(flag_.service, flag_.path, flag_.interface, signal, news, SLOT(start()));
    ask();
}

BusFlagWatch::~BusFlagWatch() = default;

void BusFlagWatch::ask()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        flag_.service, flag_.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << flag_.interface << flag_.property;
    // A service that is not running is none: nothing is started for it.
    question.setAutoStartService(false);
    const int asked = ++asked_;
    auto* pending = new QDBusPendingCallWatcher(
        busAt(address_, QDBusConnection::SessionBus, use_).asyncCall(question, answerWithinMs), calls_.get());
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, calls_.get(),
                     [this, asked](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         if (asked != asked_)
                             return;
                         const QDBusMessage reply = call->reply();
                         if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                             answered(std::nullopt);
                             return;
                         }
                         answered(reply.arguments().constFirst().value<QDBusVariant>().variant().toBool());
                     });
}

void BusFlagWatch::answered(std::optional<bool> value)
{
    if (value == value_)
        return;
    value_ = value;
    if (changed_)
        changed_(value_);
}
