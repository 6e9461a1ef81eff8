#pragma once
// The machine signals of a desktop session: the devices from /proc and
// /sys (LinuxSystemSignals), the microphone as the sound server sees it
// (with /proc where no server answers), music from the media players on the session
// bus (MPRIS) and the power profile from power-profiles-daemon, with the
// firmware's platform profile where no daemon answers.
//
// The power profile is read every second on the main thread, so the daemon is
// never waited for: it is asked in the background on the first reading, when
// it starts and when it says its profile changed, and a reading gives its last
// answer.

#include "Sensing/LinuxSignals.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

class DesktopSignals final : public SystemSignals {
public:
    // Whether the sound server sees the microphone in use; nothing when no
    // server answers.
    using SoundServerMicrophone = std::function<std::optional<bool>()>;

    // `systemBus`: the address of the bus the power daemon is asked on;
    // empty: the machine's system bus.
    DesktopSignals(std::unique_ptr<LinuxSystemSignals> devices, SoundServerMicrophone soundServerMicrophone,
                   std::string systemBus = {});
    ~DesktopSignals() override;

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
    void watchPowerProfiles();
    void askPowerProfile();

    std::unique_ptr<LinuxSystemSignals> devices_;
    SoundServerMicrophone soundServerMicrophone_;
    std::string systemBus_;
    bool watchingPower_ = false;
    bool askingPower_ = false;
    bool askPowerAgain_ = false;
    // The daemon's last answer: its profile is "power-saver"; none while no
    // daemon answers.
    std::optional<bool> powerSaver_;
    // Holds the watches and the pending answers: they end with this object.
    std::unique_ptr<QObject> calls_;
};
