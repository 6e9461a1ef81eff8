#include "Sound/CueRender.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace CueRender {

namespace {

constexpr std::array<CueNote, 2> sprout{{{440, 0, 0.3, 0.35}, {554.4, 0.1, 0.45, 0.3}}};
constexpr std::array<CueNote, 2> bloom{{{880, 0, 0.5, 0.45}, {1318.5, 0.08, 0.6, 0.3}}};
constexpr std::array<CueNote, 2> fruit{{{659.3, 0, 0.35, 0.4}, {987.8, 0.18, 0.6, 0.4}}};
constexpr std::array<CueNote, 4> milestone{
    {{523.3, 0, 0.3, 0.35}, {659.3, 0.12, 0.3, 0.35}, {784, 0.24, 0.3, 0.35}, {1046.5, 0.36, 0.9, 0.4}}};
constexpr std::array<CueNote, 2> house{{{196, 0, 0.12, 0.55}, {147, 0.14, 0.2, 0.45}}};
constexpr std::array<CueNote, 3> gem{{{1760, 0, 0.25, 0.25}, {2093, 0.06, 0.35, 0.25}, {2637, 0.12, 0.5, 0.2}}};

}  // namespace

std::span<const CueNote> notes(SoundCue cue)
{
    switch (cue) {
    case SoundCue::sprout: return sprout;
    case SoundCue::bloom: return bloom;
    case SoundCue::fruit: return fruit;
    case SoundCue::milestone: return milestone;
    case SoundCue::house: return house;
    case SoundCue::gem: return gem;
    }
    return {};
}

std::string_view name(SoundCue cue)
{
    switch (cue) {
    case SoundCue::sprout: return "sprout";
    case SoundCue::bloom: return "bloom";
    case SoundCue::fruit: return "fruit";
    case SoundCue::milestone: return "milestone";
    case SoundCue::house: return "house";
    case SoundCue::gem: return "gem";
    }
    return "";
}

std::uint32_t frameCount(std::span<const CueNote> notes, double sampleRate)
{
    double length = 0;
    for (const CueNote& n : notes)
        length = std::max(length, n.start + n.dur);
    if (notes.empty())
        length = 0.5;
    return static_cast<std::uint32_t>(length * sampleRate) + 1;
}

std::vector<float> render(std::span<const CueNote> notes, double sampleRate)
{
    const std::uint32_t frames = frameCount(notes, sampleRate);
    std::vector<float> samples(frames, 0.0f);
    constexpr double twoPi = 2 * std::numbers::pi;
    for (const CueNote& n : notes) {
        const auto first = static_cast<std::int64_t>(n.start * sampleRate);
        const auto count = static_cast<std::int64_t>(n.dur * sampleRate);
        for (std::int64_t j = 0; j < count; ++j) {
            const std::int64_t i = first + j;
            if (i < 0 || i >= static_cast<std::int64_t>(frames))
                continue;
            const double t = static_cast<double>(j) / sampleRate;
            const double attack = std::min(t / 0.005, 1.0);
            const double decay = std::exp(-t * 5 / n.dur);
            const double tone = std::sin(twoPi * n.freq * t) + 0.25 * std::sin(twoPi * 2 * n.freq * t);
            samples[static_cast<std::size_t>(i)] += static_cast<float>(tone * decay * attack * n.gain);
        }
    }
    return samples;
}

}  // namespace CueRender
