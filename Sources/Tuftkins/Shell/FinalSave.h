#pragma once
// The last save of a run, whichever way out it takes: a quit from the menu,
// a signal, the X server going away. It saves what the running system saves
// now and then, once: a second way out finds it done. When changes could not
// be written, the last line says which, and the run ends with a failure.

#include <functional>
#include <optional>
#include <string>

class AppDelegate;
class Defaults;

class FinalSave {
public:
    using LogSink = std::function<void(const std::string& line)>;

    FinalSave(AppDelegate& delegate, Defaults& defaults, LogSink log);

    // Saves, the first time; the exit status, every time: 0 when every change
    // reached the file, else 1.
    int run();

private:
    AppDelegate& delegate_;
    Defaults& defaults_;
    LogSink log_;
    std::optional<int> status_;
};
