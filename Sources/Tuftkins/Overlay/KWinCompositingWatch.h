#pragma once
// KWin's own word on whether it composites, from its session-bus service.
// KWin keeps the screen's compositing selection while compositing is
// suspended (Alt+Shift+F12, or a full-screen program that blocks it), so
// the selection alone would take the screen as composited while nothing
// composites and translucent windows show black.
//
// Read on one connection, made once, with calls that never wait: KWin's
// owner on the bus and its word that compositing toggled are news, and only
// then is the question asked again. Without KWin on the bus nothing is
// known and nothing is said.

#include "Sensing/BusFlagWatch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class KWinCompositingWatch {
public:
    // `sessionBus`: the address of the bus to watch; empty: the session's
    // own. `changed` is told each new word: whether KWin composites, or none
    // once KWin left the bus.
    KWinCompositingWatch(std::string sessionBus, std::function<void(std::optional<bool>)> changed);
    ~KWinCompositingWatch();
    KWinCompositingWatch(const KWinCompositingWatch&) = delete;
    KWinCompositingWatch& operator=(const KWinCompositingWatch&) = delete;

    // KWin's last word, none before it answered or without KWin.
    std::optional<bool> active() const { return active_.value(); }

private:
    BusFlagWatch active_;
};
