#pragma once
// The garden's sound cues: six short chimes synthesised from a few notes each
// at play time, with no sound files. Nothing sounds unless the user default
// "sounds.enabled" holds true, and the audio output is opened only by the
// first cue that plays, never at launch. A default-made instance has no
// settings and no output and stays silent (tests, headless runs).

#include "Sound/CueRender.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Defaults;

// Where rendered cues go: a mono float stream that plays queued buffers one
// after another.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Opens the output at the rate; false when there is no device to open.
    virtual bool start(double sampleRate) = 0;
    // Plays after whatever is still queued.
    virtual void enqueue(std::vector<float> samples) = 0;
    // Silences at once and closes the output.
    virtual void stop() = 0;
};

class GardenSounds {
public:
    using Cue = SoundCue;

    GardenSounds() = default;
    GardenSounds(Defaults& defaults, std::function<double()> mediaClock, std::unique_ptr<SoundOutput> output,
                 std::function<void(const std::string&)> log);
    virtual ~GardenSounds();
    GardenSounds(const GardenSounds&) = delete;
    GardenSounds& operator=(const GardenSounds&) = delete;

    // The one way to make a sound. A cue played again within 0.5 s of its
    // last play is dropped, so bursts of events do not stack copies of it.
    virtual void play(Cue cue);
    // Stores the "sounds.enabled" setting; switching off also silences and
    // closes the output, and the next play opens it anew.
    void setEnabled(bool on);
    bool started() const { return started_; }
    // A play found no sound output (no sound server) and none has opened since.
    virtual bool hasNoOutput() const { return !started_ && reportedNoOutput_; }

    static constexpr double sampleRate = 44100;

private:
    bool start();

    Defaults* defaults_ = nullptr;
    std::function<double()> mediaClock_;
    std::unique_ptr<SoundOutput> output_;
    std::function<void(const std::string&)> log_;
    bool started_ = false;
    // Said once per process: a machine without sound keeps retrying quietly.
    bool reportedNoOutput_ = false;
    // Media time of each cue's last play, by the cue's name.
    std::map<std::string, double> lastPlayed_;
};
