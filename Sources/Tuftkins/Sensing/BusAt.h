#pragma once
// The D-Bus connection a service of ours asks on: the desktop's own bus, or
// the one at the address given (a test's private bus). A given address gets
// a connection named after its use and the address, so two addresses, or two
// uses of one, never share a connection.

#include <QDBusConnection>
#include <QString>

#include <string>

inline QDBusConnection busAt(const std::string& address, QDBusConnection::BusType desktopBus, const char* use)
{
    if (address.empty())
        return desktopBus == QDBusConnection::SystemBus ? QDBusConnection::systemBus()
                                                        : QDBusConnection::sessionBus();
    const QString text = QString::fromStdString(address);
    return QDBusConnection::connectToBus(text, QStringLiteral("tuftkins-%1 %2").arg(QLatin1String(use), text));
}
