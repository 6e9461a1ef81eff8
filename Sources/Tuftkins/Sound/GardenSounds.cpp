#include "Sound/GardenSounds.h"

#include "Defaults.h"
#include "Store/StoredKeys.h"

GardenSounds::GardenSounds(Defaults& defaults, std::function<double()> mediaClock,
                           std::unique_ptr<SoundOutput> output, std::function<void(const std::string&)> log)
    : defaults_(&defaults), mediaClock_(std::move(mediaClock)), output_(std::move(output)), log_(std::move(log))
{
}

GardenSounds::~GardenSounds() = default;

void GardenSounds::play(Cue cue)
{
    if (!defaults_ || !mediaClock_ || defaults_->boolean(StoredKeys::soundsEnabled) != true)
        return;
    const double now = mediaClock_();
    const std::string key(CueRender::name(cue));
    const auto last = lastPlayed_.find(key);
    if (now - (last == lastPlayed_.end() ? 0.0 : last->second) < 0.5)
        return;
    lastPlayed_[key] = now;
    if (!start())
        return;
    output_->enqueue(CueRender::render(CueRender::notes(cue), sampleRate));
}

void GardenSounds::setEnabled(bool on)
{
    if (defaults_)
        defaults_->set(StoredKeys::soundsEnabled, on);
    if (!on && started_) {
        output_->stop();
        started_ = false;
    }
}

bool GardenSounds::start()
{
    if (started_)
        return true;
    if (output_ && output_->start(sampleRate)) {
        started_ = true;
        return true;
    }
    // Every play tries again (a device may appear); the user hears of a
    // missing one once.
    if (!reportedNoOutput_ && log_)
        log_("Tuftkins: no sound output; the sound cues stay silent");
    reportedNoOutput_ = true;
    return false;
}
