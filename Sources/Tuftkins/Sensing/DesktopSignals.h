#pragma once
// The machine signals of a desktop session: the devices from /proc and
// /sys (LinuxSystemSignals), the microphone as the sound server sees it
// (with /proc where no server answers), music from the media players on the session
// bus (MPRIS) and the power profile from power-profiles-daemon, with the
// firmware's platform profile where no daemon answers.
//
// The power profile and the music are read often on the main thread, so no
// daemon or player is ever waited for. The power daemon is asked in the
// background on the first reading, when it starts and when it says its profile
// changed; the players are asked in the background at each reading while no
// round of questions is open. A reading gives the last answer.

#include "Sensing/LinuxSignals.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDBusConnection;
class QObject;
class QString;

class DesktopSignals final : public SystemSignals {
public:
    // Whether the sound server sees the microphone in use; nothing when no
    // server answers.
    using SoundServerMicrophone = std::function<std::optional<bool>()>;

    // `systemBus`: the address of the bus the power daemon is asked on;
    // empty: the machine's system bus. `sessionBus`: the same for the media
    // players; empty: the session's bus.
    DesktopSignals(std::unique_ptr<LinuxSystemSignals> devices, SoundServerMicrophone soundServerMicrophone,
                   std::string systemBus = {}, std::string sessionBus = {});
    ~DesktopSignals() override;

    bool cameraInUse() override { return devices_->cameraInUse(); }
    // The sound server's recording streams; without a server, /proc.
    bool microphoneInUse() override;
    bool isPlayingAudio(std::int64_t pid) override { return devices_->isPlayingAudio(pid); }
    std::optional<Battery> battery() override { return devices_->battery(); }
    // The "power-saver" profile; without the daemon, the firmware's profile.
    bool lowPowerMode() override;
    // A media player on the session bus said "Playing" when last asked; no
    // bus, no music.
    bool musicPlaying() override;

private:
    void watchPowerProfiles();
    void askPowerProfile();
    struct PlayerRound;
    void askPlayers();
    void askPlayer(QDBusConnection& bus, const QString& player, const std::shared_ptr<PlayerRound>& round);

    std::unique_ptr<LinuxSystemSignals> devices_;
    SoundServerMicrophone soundServerMicrophone_;
    std::string systemBus_;
    bool watchingPower_ = false;
    bool askingPower_ = false;
    bool askPowerAgain_ = false;
    // The daemon's last answer: its profile is "power-saver"; none while no
    // daemon answers.
    std::optional<bool> powerSaver_;
    std::string sessionBus_;
    bool askingPlayers_ = false;
    bool musicPlaying_ = false;
    // Hold the watches and the pending answers: they end with this object.
    std::unique_ptr<QObject> calls_;
    std::unique_ptr<QObject> playerCalls_;
};
