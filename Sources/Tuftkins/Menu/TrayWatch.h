#pragma once
// Whether a system tray can show the status item: a status-notifier host on
// the session bus (xfce4-panel, KDE) or an XEmbed tray on the X screen
// (tint2, icewm, fluxbox, i3bar).
//
// The bus is watched on one connection, made once: the watcher service's
// owner and its word that a host came or went are news, and only then is the
// question asked again. No bus at all: only the X screen's tray counts. The
// XEmbed tray is one question to the X server, asked on each reading.

#include "Sensing/BusFlagWatch.h"

#include <functional>
#include <memory>
#include <string>

class TrayWatch {
public:
    // `sessionBus`: the address of the bus to watch; empty: the session's
    // own. `changed` is told when the bus's answer changed.
    TrayWatch(std::string sessionBus, std::function<void()> changed);
    ~TrayWatch();
    TrayWatch(const TrayWatch&) = delete;
    TrayWatch& operator=(const TrayWatch&) = delete;

    // Whether a tray would show an icon made now.
    bool available() const;
    // An icon is made now. Qt picks the way to the tray once per process, at
    // its first icon: if no host was on the bus then, its icons go to the X
    // screen's tray only, whatever comes on the bus later.
    void iconMade();

private:
    std::function<void()> changed_;
    bool host_ = false;
    // Whether Qt took the bus's way, once the first icon was made.
    bool firstIconMade_ = false;
    bool iconsOnTheBus_ = false;
    // The watcher's word that a host is registered.
    std::unique_ptr<BusFlagWatch> hostRegistered_;
};
