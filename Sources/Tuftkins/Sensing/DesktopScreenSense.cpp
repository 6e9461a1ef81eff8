#include "DesktopScreenSense.h"

#include <utility>

DesktopScreenSense::DesktopScreenSense(Options options, std::unique_ptr<ScreenText::AreaCapture> capture,
                                       OpenReader openReader)
    : options_(std::move(options)), capture_(std::move(capture)), openReader_(std::move(openReader))
{}

DesktopScreenSense::~DesktopScreenSense()
{
    waitForWorker();
}

void DesktopScreenSense::waitForWorker()
{
    if (worker_.joinable())
        worker_.join();
}

const ScreenSense::Recorded* DesktopScreenSense::spans(std::int64_t windowID) const
{
    const auto found = state_->spans.find(windowID);
    return found == state_->spans.end() ? nullptr : &found->second;
}

void DesktopScreenSense::tick(const std::function<std::optional<FrontWindow>()>& frontWindow)
{
    State& state = *state_;
    if (state.off || state.busy || !options_.enabled())
        return;
    const double now = options_.now();
    if (!(now - state.lastScan > scanInterval))
        return;
    // Taken before the checks below, so a refused capture or a missing
    // window also waits for the next turn instead of asking every frame.
    state.lastScan = now;
    if (!options_.captureAllowed())
        return;
    const std::optional<FrontWindow> front = frontWindow();
    if (!front)
        return;
    state.busy = true;
    // The previous worker handed its result back before `busy` was cleared,
    // so this only reaps a finished thread.
    waitForWorker();
    std::vector<Rect> own = options_.ownPixels ? options_.ownPixels(front->frame) : std::vector<Rect>{};
    worker_ = std::jthread([this, id = front->number, frame = front->frame, own = std::move(own)]() mutable {
        scan(id, frame, std::move(own));
    });
}

void DesktopScreenSense::scan(std::int64_t windowID, Rect frame, std::vector<Rect> own)
{
    std::weak_ptr<State> weak = state_;
    const auto& toMain = options_.toMainThread;
    if (!reader_) {
        std::string whyNot;
        reader_ = openReader_ ? openReader_(whyNot) : nullptr;
        if (!reader_) {
            toMain([weak, log = options_.log, whyNot] {
                if (const auto state = weak.lock()) {
                    state->off = true;
                    state->busy = false;
                    if (log)
                        log("Tuftkins: text lines in windows are off: " + whyNot);
                }
            });
            return;
        }
    }
    std::optional<ScreenText::GreyPicture> picture = capture_ ? capture_->capture(frame) : std::nullopt;
    if (picture)
        ScreenText::maskOut(*picture, frame, own, ownPixelsMargin);
    if (!picture) {
        // A window that cannot be captured keeps the lines it had.
        toMain([weak] {
            if (const auto state = weak.lock())
                state->busy = false;
        });
        return;
    }
    Recorded found{frame.w, frame.h, ScreenText::standableSpans(reader_->lines(*picture), frame.h)};
    toMain([weak, windowID, found = std::move(found)] {
        if (const auto state = weak.lock()) {
            state->spans[windowID] = found;
            state->busy = false;
        }
    });
}
