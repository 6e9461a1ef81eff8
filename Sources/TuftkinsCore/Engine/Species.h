#pragma once
// A species as the model sees it: frame size, drawn scale, named animations
// as lists of sheet frames, opaque-pixel masks and a few behaviour numbers.
// The model never touches images; frames are plain sheet indices.

#include "Engine/Geometry.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SpeciesInfo {
    struct Animation {
        std::vector<std::int64_t> frames;  // sheet frame indices in playing order
        std::vector<double> durations;     // seconds each entry of `frames` shows
        double totalDuration() const;
        bool operator==(const Animation&) const = default;
    };

    // Row-major, one entry per pixel of a sheet frame; true is opaque. A mask
    // carries its own row width, because frames of one species may differ in
    // size (trimmed exports); a width of 0 reads it as `frameWidth` wide.
    struct Mask : std::vector<bool> {
        using std::vector<bool>::vector;
        Mask() = default;
        // A mask of rows `width` pixels wide (named, since the vector's own
        // constructors would take a width and pixels as a count and a value).
        static Mask ofWidth(std::int64_t width, std::vector<bool> pixels)
        {
            Mask mask;
            static_cast<std::vector<bool>&>(mask) = std::move(pixels);
            mask.width = width;
            return mask;
        }
        std::int64_t width = 0;
        // Pixels per row and rows as the mask of a `frameWidth` × `frameHeight`
        // species is read; a short last row counts as a row.
        std::int64_t columns(std::int64_t frameWidth) const { return width > 0 ? width : frameWidth; }
        std::int64_t rows(std::int64_t frameHeight) const;
        // Whether the pixel at (column, row) of the mask read `columns` wide is
        // opaque; anything outside the row or past the entries is clear.
        bool opaque(std::int64_t column, std::int64_t row, std::int64_t columns) const;
        bool operator==(const Mask&) const = default;
    };

    std::string id;
    std::string name;
    std::string element;
    std::int64_t frameWidth = 0;
    std::int64_t frameHeight = 0;
    double scale = 1;
    using Animations = std::map<std::string, Animation, std::less<>>;
    Animations animations;
    std::vector<Mask> masks;
    double walkSpeed = 0;
    double jumpPower = 1;
    double sleepiness = 1;
    std::string blurb;
    std::string family;
    bool flies = false;
    std::string special;
    double headTop = 0;  // computed by the constructor, points above the feet

    SpeciesInfo() = default;
    SpeciesInfo(std::string id, std::string name, std::string element, std::int64_t frameWidth,
                std::int64_t frameHeight, double scale, Animations animations,
                std::vector<Mask> masks, double walkSpeed, double jumpPower, double sleepiness, std::string blurb,
                std::string family, bool flies, std::string special);

    // The names tried, in order, when a species lacks the requested animation.
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& fallbacks();

    // The animation to play for a name; never fails.
    const Animation& animation(std::string_view name) const;
    // The sheet frame to show `t` seconds into the named animation.
    std::int64_t frame(std::string_view name, double t, bool loop) const;
    Vec2 pointSize() const { return {static_cast<double>(frameWidth) * scale, static_cast<double>(frameHeight) * scale}; }

    bool operator==(const SpeciesInfo&) const = default;

private:
    double computeHeadTop() const;
};

// The families species belong to, in the order the menu lists them, each
// with the name people read (the menu's groups, the chat page, "whoami").
struct SpeciesFamily {
    std::string_view id;
    std::string_view name;
};
const std::array<SpeciesFamily, 9>& speciesFamilies();
// The name people read for a family id; "Custom" for one outside the table.
std::string_view familyName(std::string_view id);
