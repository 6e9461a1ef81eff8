#pragma once
// The machine signals of a desktop session: the devices from /proc and
// /sys (LinuxSystemSignals), music from the media players on the session
// bus (MPRIS) and the power profile from power-profiles-daemon, with the
// firmware's platform profile where no daemon answers.

#include "Sensing/LinuxSignals.h"

#include <memory>

class DesktopSignals final : public SystemSignals {
public:
    explicit DesktopSignals(std::unique_ptr<LinuxSystemSignals> devices);

    bool cameraInUse() override { return devices_->cameraInUse(); }
    bool microphoneInUse() override { return devices_->microphoneInUse(); }
    bool isPlayingAudio(std::int64_t pid) override { return devices_->isPlayingAudio(pid); }
    std::optional<Battery> battery() override { return devices_->battery(); }
    // The "power-saver" profile; without the daemon, the firmware's profile.
    bool lowPowerMode() override;
    // A media player on the session bus says "Playing"; no bus, no music.
    bool musicPlaying() override;

private:
    std::unique_ptr<LinuxSystemSignals> devices_;
};
