#pragma once
// The machine signals of a desktop session: the devices from /proc and
// /sys (LinuxSystemSignals), the microphone as the sound server sees it
// (with /proc where no server answers), music from the media players on the session
// bus (MPRIS) and the power profile from power-profiles-daemon, with the
// firmware's platform profile where no daemon answers.

#include "Sensing/LinuxSignals.h"

#include <functional>
#include <memory>
#include <optional>

class DesktopSignals final : public SystemSignals {
public:
    // Whether the sound server sees the microphone in use; nothing when no
    // server answers.
    using SoundServerMicrophone = std::function<std::optional<bool>()>;

    DesktopSignals(std::unique_ptr<LinuxSystemSignals> devices, SoundServerMicrophone soundServerMicrophone);

    bool cameraInUse() override { return devices_->cameraInUse(); }
    // The sound server's recording streams; without a server, /proc.
    bool microphoneInUse() override;
    bool isPlayingAudio(std::int64_t pid) override { return devices_->isPlayingAudio(pid); }
    std::optional<Battery> battery() override { return devices_->battery(); }
    // The "power-saver" profile; without the daemon, the firmware's profile.
    bool lowPowerMode() override;
    // A media player on the session bus says "Playing"; no bus, no music.
    bool musicPlaying() override;

private:
    std::unique_ptr<LinuxSystemSignals> devices_;
    SoundServerMicrophone soundServerMicrophone_;
};
