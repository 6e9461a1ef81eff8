#include "Shell/FinalSave.h"

#include "Defaults.h"
#include "Shell/AppDelegate.h"

FinalSave::FinalSave(AppDelegate& delegate, Defaults& defaults, LogSink log)
    : delegate_(delegate), defaults_(defaults), log_(std::move(log))
{}

int FinalSave::run()
{
    if (status_)
        return *status_;
    status_ = 0;
    delegate_.applicationWillTerminate();
    // Changes wait for a flush: the last ones go out now, launched or not,
    // with what only drifted.
    defaults_.flushAll();
    const auto unsaved = defaults_.unsavedKeys();
    if (unsaved.empty())
        return *status_;
    // The run's last words: a failed save told once, early, is long gone
    // from the screen by now.
    std::string keys;
    for (const std::string& key : unsaved)
        keys += (keys.empty() ? "" : ", ") + key;
    if (log_)
        log_("Tuftkins: quit without saving these changes to " +
             (defaults_.file() ? defaults_.file()->string() : std::string("the settings")) + " (" +
             defaults_.saveProblem().value_or("not written") + "): " + keys);
    status_ = 1;
    return *status_;
}
