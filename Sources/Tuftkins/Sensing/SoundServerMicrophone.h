#pragma once
// The microphone as the sound server (PulseAudio, or PipeWire through
// pipewire-pulse) sees it. Programs record through the server, which alone
// holds the capture device open, so /proc cannot tell who records; the
// server's list of recording streams can.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

struct RecordingStream {
    std::uint32_t source = 0;                  // the server's index of the source it reads
    std::optional<std::int64_t> processID;     // the recording program, when it says
};

struct SoundSource {
    std::uint32_t index = 0;
    bool monitorsSink = false;                 // what a sink plays, not a microphone
};

// Some program other than `ownPID` records from a source that is not the
// monitor of a sink. A stream on a source the server did not list counts:
// the lists are read one after the other and the source may be new.
bool microphoneRecorded(const std::vector<RecordingStream>& streams, const std::vector<SoundSource>& sources,
                        std::int64_t ownPID);

// Asks the session's sound server, waiting at most `timeout`. Nothing when
// no server answers or it reports an error. Never starts a server.
std::optional<bool> soundServerMicrophoneInUse(std::int64_t ownPID, std::chrono::milliseconds timeout);
