#pragma once
// The notes of the garden's sound cues and their rendering into mono float
// samples: each note is a tone plus its octave at a quarter of the amplitude,
// with a 5 ms linear attack and an exponential decay over its duration.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

enum class SoundCue : std::uint8_t { sprout, bloom, fruit, milestone, house, gem };

struct CueNote {
    double freq;   // Hz
    double start;  // seconds from the cue's beginning
    double dur;    // seconds
    double gain;
};

namespace CueRender {

std::span<const CueNote> notes(SoundCue cue);
std::string_view name(SoundCue cue);
// The number of frames the notes need: the latest end (0.5 s with no notes)
// at the rate, truncated, plus one.
std::uint32_t frameCount(std::span<const CueNote> notes, double sampleRate);
// The notes mixed into one buffer of frameCount() samples; overlapping notes add up.
std::vector<float> render(std::span<const CueNote> notes, double sampleRate);

}  // namespace CueRender
