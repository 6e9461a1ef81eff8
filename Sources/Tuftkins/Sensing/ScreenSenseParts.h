#pragma once
// The screen's two senses as one service: the text lines of the front window
// come from one reader, the highlight clips from another. Either may be
// missing (no X, no Tesseract); its half then does nothing.

#include "Sensing/Sensing.h"

#include <memory>

class ScreenSenseParts final : public ScreenSense {
public:
    ScreenSenseParts(std::unique_ptr<ScreenSense> text, std::unique_ptr<ScreenSense> clips)
        : text_(text ? std::move(text) : std::make_unique<ScreenSense>()),
          clips_(clips ? std::move(clips) : std::make_unique<ScreenSense>())
    {
    }

    const Recorded* spans(std::int64_t windowID) const override { return text_->spans(windowID); }
    void tick(const std::function<std::optional<FrontWindow>()>& frontWindow) override { text_->tick(frontWindow); }
    void clipTick() override { clips_->clipTick(); }
    bool recording() const override { return clips_->recording(); }
    void startClip(const std::string& name, double until) override { clips_->startClip(name, until); }
    bool captureAllowed() const override { return clips_->captureAllowed() || text_->captureAllowed(); }

private:
    std::unique_ptr<ScreenSense> text_;
    std::unique_ptr<ScreenSense> clips_;
};
