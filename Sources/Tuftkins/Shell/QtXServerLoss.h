#pragma once
// Qt's X11 plugin ends the process itself, with exit(1), when the X server
// goes away: at every log-out on a desktop without a session manager
// (openbox, i3, startx), so the event loop never returns. It says "The X11
// connection broke" first, on the main thread; while a watch lives, that line
// runs `lastWords` there and then, while everything a save needs still stands.

#include <functional>

class XServerLossWatch {
public:
    explicit XServerLossWatch(std::function<void()> lastWords);
    ~XServerLossWatch();
    XServerLossWatch(const XServerLossWatch&) = delete;
    XServerLossWatch& operator=(const XServerLossWatch&) = delete;

private:
    std::function<void()> lastWords_;
};
