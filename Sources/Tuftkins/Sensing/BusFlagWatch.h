#pragma once
// One yes-or-no property of a service on a D-Bus bus, followed without ever
// waiting on the bus: read when the watch is made, and read again only when
// the service's owner changes or the service sends one of the signals that
// say the property may have changed. Only the latest question's answer
// counts. The word is none while the service is away, before it answered, or
// when it could not say.
//
// All of it runs on one connection, made once; the watch's calls and
// watchers end with it.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

class BusFlagWatch {
public:
    struct Flag {
        QString service;
        QString path;
        // The interface that has both the property and the signals.
        QString interface;
        QString property;
        std::vector<QString> news;
    };

    // `address`: the bus's address; empty: the session's own. `use` names
    // the connection. `changed` is told each new word.
    BusFlagWatch(const std::string& address, const char* use, Flag flag,
                 std::function<void(std::optional<bool>)> changed);
    ~BusFlagWatch();
    BusFlagWatch(const BusFlagWatch&) = delete;
    BusFlagWatch& operator=(const BusFlagWatch&) = delete;

    // Whether the bus could be reached at all.
    bool connected() const { return calls_ != nullptr; }
    std::optional<bool> value() const { return value_; }

private:
    void ask();
    void answered(std::optional<bool> value);

    std::string address_;
    const char* use_;
    Flag flag_;
    std::function<void(std::optional<bool>)> changed_;
    std::optional<bool> value_;
    int asked_ = 0;
    std::unique_ptr<QObject> calls_;
};
