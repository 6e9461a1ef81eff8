#pragma once
// Camera, microphone, audio output and battery, read from /proc and /sys.
// Every path lies under `root` ("/" on a running system), so tests can hand
// in a tree of their own.

#include "Sensing/Sensing.h"

#include <cstdint>
#include <filesystem>

class LinuxSystemSignals final : public SystemSignals {
public:
    LinuxSystemSignals(std::filesystem::path root, std::int64_t ownPID);

    // Some program has a video capture device open.
    bool cameraInUse() override;
    // A program other than this one has a sound capture device open.
    bool microphoneInUse() override;
    // The program has a sound playback device open and that device is running.
    bool isPlayingAudio(std::int64_t pid) override;
    // The first internal battery, by name: its charge and whether the
    // machine is plugged in.
    std::optional<Battery> battery() override;
    // The firmware's platform profile is the low-power one.
    bool lowPowerMode() override;

private:
    std::filesystem::path root_;
    std::int64_t ownPID_;
};
