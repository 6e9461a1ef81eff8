#pragma once
// The text lines of the front window, as places to stand. Every 6 seconds at
// most, the front window's area is captured and read on a worker thread; one
// job is in flight at a time, and its result comes back to the main thread by
// a queued call. The reader is opened by the first job, so a machine without
// the reader or its language data says so once, when the feature is first
// used, and the feature then stays off.

#include "Sensing/ScreenText.h"
#include "Sensing/Sensing.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class DesktopScreenSense final : public ScreenSense {
public:
    // Opens the text reader; nothing, with the reason in `whyNot`, when it
    // cannot be had. Called on the worker thread.
    using OpenReader = std::function<std::unique_ptr<ScreenText::TextReader>(std::string& whyNot)>;

    struct Options {
        // "sense.text" is on.
        std::function<bool()> enabled;
        // Seconds of the monotonic clock.
        std::function<double()> now;
        // Screen capture is allowed (asked without prompting).
        std::function<bool()> captureAllowed;
        // Runs work on the main thread later; callable from any thread.
        std::function<void(std::function<void()>)> toMainThread;
        std::function<void(const std::string&)> log;
        // What this program's own windows show inside an area of the screen
        // (top-left points), read as a scan starts: it is masked out of the
        // capture, so the troupe never reads its own bubbles as text.
        std::function<std::vector<Rect>(const Rect&)> ownPixels;
    };

    // The own pixels are grown by this much: they may move a little between
    // their reading and the capture.
    static constexpr double ownPixelsMargin = 4;

    // Scans start at most this often.
    static constexpr double scanInterval = 6;

    DesktopScreenSense(Options options, std::unique_ptr<ScreenText::AreaCapture> capture, OpenReader openReader);
    // Waits for a job in flight: it uses the capture and the reader.
    ~DesktopScreenSense() override;
    DesktopScreenSense(const DesktopScreenSense&) = delete;
    DesktopScreenSense& operator=(const DesktopScreenSense&) = delete;

    const Recorded* spans(std::int64_t windowID) const override;
    void tick(const std::function<std::optional<FrontWindow>()>& frontWindow) override;

    // A capture and recognition is in flight (its result not yet handed back).
    bool busy() const { return state_->busy; }
    // The reader could not be opened: no more scans this run.
    bool off() const { return state_->off; }
    // Waits until the worker has finished; its result may still be queued
    // for the main thread.
    void waitForWorker();

private:
    // What the main thread keeps; queued results hold it weakly, so a result
    // that arrives after the sense is gone is dropped.
    struct State {
        std::map<std::int64_t, Recorded> spans;
        bool busy = false;
        bool off = false;
        double lastScan = 0;
    };

    void scan(std::int64_t windowID, Rect frame, std::vector<Rect> own);

    Options options_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    // Touched only by the worker thread.
    std::unique_ptr<ScreenText::AreaCapture> capture_;
    OpenReader openReader_;
    std::unique_ptr<ScreenText::TextReader> reader_;
    // Last, so it is joined before the capture and the reader go.
    std::jthread worker_;
};
