#include "Sensing/Permissions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

bool DesktopPermissions::accessibilityTrusted()
{
    const auto now = std::chrono::steady_clock::now();
    if (!lastAnswer_ || now - lastAnswer_->first >= answerKept)
        lastAnswer_ = std::pair{now, askBus()};
    return lastAnswer_->second;
}

bool DesktopPermissions::askBus() const
{
    QDBusConnection bus = sessionBus_.empty() ? QDBusConnection::sessionBus()
                                              : QDBusConnection::connectToBus(QString::fromStdString(sessionBus_),
                                                                              QStringLiteral("tuftkins-permissions"));
    if (!bus.isConnected())
        return false;
    // Only a bus that runs counts: asking an unowned name would start the
    // bus launcher, which is the desktop's switch to flip, not ours.
    const QDBusConnectionInterface* names = bus.interface();
    if (!names || !names->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    ask.setAutoStartService(false);
    const QDBusMessage reply = bus.call(ask, QDBus::Block, static_cast<int>(answerTime.count()));
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           !reply.arguments().constFirst().toString().isEmpty();
}
