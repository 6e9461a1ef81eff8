#pragma once
// The text of a species pack read into values: "sheet.json" gives the frame
// rectangles, their durations and the animations, "species.json" the
// species' texts and behaviour numbers. Text in, values or an error out;
// reading the files and decoding the sheet image are the loader's.
//
// A pack is outside input and its numbers end up in every creature's motion,
// timing and choices, so they are checked here, at the door: numbers that are
// not finite count as missing, the others are clamped to the ranges below,
// which every built-in species lies well inside, and a pack that would need
// more frames or pixels than the budget is refused.

#include "Engine/Species.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace SpeciesPack {

// A closed range a behaviour number is clamped to.
struct Range {
    double lo;
    double hi;
    double clamp(double v) const { return v < lo ? lo : (v > hi ? hi : v); }
};

// "scale" as written (the species is drawn at 0.9 × it points per sheet
// pixel): from barely visible to a giant, never flipped or flat.
inline constexpr Range scaleRange{0.1, 10};
// "walkSpeed", points per second: slower is standing still, faster outruns
// the edge checks of a step. The troupe walks at 52 to 98.
inline constexpr Range walkSpeedRange{5, 300};
// "jumpPower", a multiplier of jump heights: positive, so launch speeds stay
// real, and short of leaping off the top of a screen. The troupe has 0.85 to 1.3.
inline constexpr Range jumpPowerRange{0.25, 2.5};
// "sleepiness", a multiplier of the urge to sleep: some urge left, and never
// so strong that no other choice is ever drawn. The troupe has 0.75 to 1.4.
inline constexpr Range sleepinessRange{0.1, 5};
// A frame's "duration" in milliseconds: long enough to count, short enough
// that a one-shot animation ends. The troupe uses 70 to 700.
inline constexpr std::int64_t shortestFrameMilliseconds = 10;
inline constexpr std::int64_t longestFrameMilliseconds = 10000;

// The budget of one pack. A creature keeps its own copy of its species'
// masks and animations, and every frame image stays in memory for the life
// of the process; the troupe has about 80 frames of 32 × 32 pixels.
inline constexpr std::size_t maxFrames = 4096;
// Pixels of all cut frames together: 64 MiB as 32-bit pixels.
inline constexpr std::int64_t maxFramePixels = std::int64_t{1} << 24;
// Entries of all animations together (a ping-pong tag counts its way back).
inline constexpr std::size_t maxAnimationEntries = std::size_t{1} << 16;

// Why a pack cannot be used; the texts are the loader's log texts.
struct Error {
    std::string description;
    bool operator==(const Error&) const = default;
};

// A rectangle on the sheet in pixels, y growing downwards.
struct PixelRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
    bool operator==(const PixelRect&) const = default;
};

// What the format needs of Unicode text, given by the caller: the number at
// the end of a frame name (frames given by name are ordered by it) and the
// lower-case form of an animation name.
struct TextRules {
    std::function<std::int64_t(std::string_view)> frameNumber;
    std::function<std::string(const std::string&)> lowercase;
};

struct Sheet {
    std::string image;                   // file name of the sheet image in the pack folder
    std::vector<PixelRect> frames;       // as declared, in sheet order
    std::vector<double> durations;       // seconds, one per frame
    SpeciesInfo::Animations animations;  // from the tags; "idle" is always there
    // Why the frames or the animations cannot be used. Kept apart because a
    // pack whose image cannot be read names the image first.
    std::optional<Error> framesError;
    bool operator==(const Sheet&) const = default;
};

// Reads "sheet.json". Fails with the parser's message for text that is not
// JSON (or is nested too deeply) and when the document is not an object.
std::variant<Sheet, Error> parseSheet(std::string_view text, const TextRules& rules);

struct Cut {
    std::vector<PixelRect> frames;  // each clipped to the sheet, never empty
    // The widest and the tallest cut frame: the size a creature is drawn at.
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;
    bool operator==(const Cut&) const = default;
};

// Clips every frame to a sheet of the given size and checks the budget.
std::variant<Cut, Error> cut(const Sheet& sheet, std::int64_t sheetWidth, std::int64_t sheetHeight);

struct Values {
    std::string name;
    std::string element;
    double scale = 0.9 * 3;  // points per sheet pixel
    double walkSpeed = 70;
    double jumpPower = 1;
    double sleepiness = 1;
    std::string blurb;
    std::string family;
    bool flies = false;
    std::string special = "sparkle";
    bool operator==(const Values&) const = default;
};

// Reads "species.json" (none: there is no file) over the defaults, with
// `defaultName` as the name. Never fails: text that is not a JSON object and
// values of the wrong type keep their defaults.
Values parseSpecies(std::optional<std::string_view> text, std::string defaultName);

}  // namespace SpeciesPack
