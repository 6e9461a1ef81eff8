#include "Overlay/KWinCompositingWatch.h"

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

QString kwinService()
{
    return QStringLiteral("org.kde.KWin");
}
QString kwinCompositorPath()
{
    return QStringLiteral("/Compositor");
}
QString kwinCompositingInterface()
{
    return QStringLiteral("org.kde.kwin.Compositing");
}
// A KWin that hangs must not leave the question open for long.
constexpr int kwinAnswerWithinMs = 2000;

}  // namespace

KWinCompositingWatch::KWinCompositingWatch(std::string sessionBus, std::function<void(std::optional<bool>)> changed)
    : sessionBus_(std::move(sessionBus)), changed_(std::move(changed))
{
    QDBusConnection bus = busAt(sessionBus_, QDBusConnection::SessionBus, "kwin-compositing");
    if (!bus.isConnected())
        return;
    calls_ = std::make_unique<QObject>();
    auto* owner = new QDBusServiceWatcher(kwinService(), bus, QDBusServiceWatcher::WatchForOwnerChange, calls_.get());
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
    // property itself, not the signal's copy of it.
    auto* toggled = new QTimer(calls_.get());
    toggled->setSingleShot(true);
    toggled->setInterval(0);
    QObject::connect(toggled, &QTimer::timeout, calls_.get(), [this] { ask(); });
    bus.connect(kwinService(), kwinCompositorPath(), kwinCompositingInterface(), QStringLiteral("compositingToggled"),
                toggled, SLOT(start()));
    ask();
}

KWinCompositingWatch::~KWinCompositingWatch() = default;

void KWinCompositingWatch::ask()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        kwinService(), kwinCompositorPath(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << kwinCompositingInterface() << QStringLiteral("active");
    // No KWin running is no KWin: nothing is started for it.
    question.setAutoStartService(false);
    const int asked = ++asked_;
    auto* pending = new QDBusPendingCallWatcher(
        busAt(sessionBus_, QDBusConnection::SessionBus, "kwin-compositing").asyncCall(question, kwinAnswerWithinMs),
        calls_.get());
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

void KWinCompositingWatch::answered(std::optional<bool> active)
{
    if (active == active_)
        return;
    active_ = active;
    if (changed_)
        changed_(active_);
}
