#pragma once
// A D-Bus of the test's own, and a service on it that answers only when the
// test's event loop runs: a caller that waits for it on the main thread gets
// no answer, one that asks in the background gets it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>

#include "QtPump.h"
#include "WaitUntil.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

// A bus daemon ended with the object.
struct PrivateBus {
    std::string address;
    pid_t pid = 0;
    PrivateBus()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, out))
            address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, out))
            pid = static_cast<pid_t>(std::atol(line));
        ::pclose(out);
    }
    ~PrivateBus()
    {
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
};

// A service owning `name` on the bus with one object at `path`; `answer`
// makes the reply to each call of it (an empty message: no reply at all).
class SlowBusService final : public QDBusVirtualObject {
public:
    using Answer = std::function<QDBusMessage(const QDBusMessage& call)>;

    SlowBusService(const std::string& address, const QString& name, const QString& path, Answer answer)
        : connection_(QDBusConnection::connectToBus(QString::fromStdString(address),
                                                    QStringLiteral("test service ") + name)),
          name_(name), path_(path), answer_(std::move(answer))
    {
        connection_.registerVirtualObject(path_, this);
        registered_ = connection_.registerService(name_);
    }
    ~SlowBusService() override
    {
        connection_.unregisterObject(path_);
        connection_.unregisterService(name_);
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    bool registered() const { return registered_; }
    QDBusConnection& connection() { return connection_; }
    // Gives up the name, as a service that quits.
    void leave() { connection_.unregisterService(name_); }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        // The reply leaves through the main thread's event loop; an empty
        // one never leaves, as from a service that hangs.
        QDBusMessage reply = answer_(message);
        if (reply.type() == QDBusMessage::InvalidMessage)
            return true;
        QDBusConnection connection = connection_;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [connection, reply]() mutable { connection.send(reply); },
            Qt::QueuedConnection);
        return true;
    }

private:
    QDBusConnection connection_;
    QString name_;
    QString path_;
    Answer answer_;
    bool registered_ = false;
};

