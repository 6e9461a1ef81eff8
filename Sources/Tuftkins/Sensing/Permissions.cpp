#include "Sensing/Permissions.h"

#include "Sensing/BusAt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QObject>

#include <utility>

namespace {

QString busName() { return QStringLiteral("org.a11y.Bus"); }
// A bus that hangs must not leave the question open for long.
constexpr int answerWithinMs = 2000;

}  // namespace

DesktopPermissions::DesktopPermissions(std::string sessionBus) : sessionBus_(std::move(sessionBus)) {}

DesktopPermissions::~DesktopPermissions() = default;

bool DesktopPermissions::accessibilityTrusted()
{
    if (!watching_)
        watchBus();
    return trusted_;
}

void DesktopPermissions::watchBus()
{
    watching_ = true;
    QDBusConnection bus = busAt(sessionBus_, QDBusConnection::SessionBus, "permissions");
    if (!bus.isConnected())
        return;
    calls_ = std::make_unique<QObject>();
    auto* owner = new QDBusServiceWatcher(busName(), bus, QDBusServiceWatcher::WatchForOwnerChange, calls_.get());
    QObject::connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, calls_.get(), [this] { ask(); });
    ask();
}

void DesktopPermissions::ask()
{
    if (asking_) {
        // The owner changed while the question was out: the answer may be old.
        askAgain_ = true;
        return;
    }
    QDBusConnection bus = busAt(sessionBus_, QDBusConnection::SessionBus, "permissions");
    // Only a bus that runs counts: asking without starting an unowned name,
    // as starting the bus launcher is the desktop's switch to flip, not ours.
    QDBusMessage question = QDBusMessage::createMethodCall(busName(), QStringLiteral("/org/a11y/bus"), busName(),
                                                           QStringLiteral("GetAddress"));
    question.setAutoStartService(false);
    asking_ = true;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(question, answerWithinMs), calls_.get());
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, calls_.get(), [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        asking_ = false;
        answered(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                 !reply.arguments().constFirst().toString().isEmpty());
        if (askAgain_) {
            askAgain_ = false;
            ask();
        }
    });
}

void DesktopPermissions::answered(bool trusted)
{
    if (trusted == trusted_)
        return;
    trusted_ = trusted;
    if (onChange)
        onChange();
}
