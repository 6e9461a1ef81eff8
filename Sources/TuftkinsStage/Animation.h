#pragma once
// Explicit animations of layer properties on the media clock: basic
// (from/to/by), keyframe (values at key times, or a path for a point; linear,
// discrete or paced) and groups, with timing functions, begin times, speed,
// time offsets, repeats, autoreverse, fill modes and additive values.
// Animations are plain values; a `Stage` attaches them to layers by key.

#include "LayerState.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace stage {

// How long an animation without a duration of its own runs, outside a group.
constexpr double defaultAnimationDuration = 0.25;

using Value = std::variant<double, Point, Rect, Transform, Color, PathRef, ImageRef, bool>;

enum class Property {
    opacity, position, positionX, positionY, bounds, anchorPoint, zPosition,
    transform, transformScale, transformScaleX, transformScaleY, transformRotation,
    transformTranslationX, transformTranslationY,
    contents, contentsRect, hidden, backgroundColor, cornerRadius, borderWidth, borderColor,
    shadowColor, shadowOpacity, shadowRadius, shadowOffset,
    path, fillColor, strokeColor, lineWidth, strokeStart, strokeEnd, lineDashPhase,
};

// "opacity", "position", "position.x", "transform.scale", "transform.rotation.z",
// "shadowRadius", "lineDashPhase", …; nothing for a key path no layer has.
std::optional<Property> propertyForKeyPath(std::string_view keyPath);

Value valueOf(const LayerState& state, Property property);
// Writes a value of the property's own type; a value of another type is ignored.
void assign(LayerState& state, Property property, const Value& value);

// A cubic Bézier from (0, 0) to (1, 1) with the two control points given.
struct TimingFunction {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    bool operator==(const TimingFunction&) const = default;
    static TimingFunction linear() { return {0, 0, 1, 1}; }
    static TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
    static TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
    static TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static TimingFunction standard() { return {0.25, 0.1, 0.25, 1}; }
    double operator()(double t) const;
};

// What an animation shows outside its active time: removed shows nothing,
// backwards holds its first value before the begin time, forwards its last
// value after the end, both does both.
enum class FillMode { removed, forwards, backwards, both };
enum class CalculationMode { linear, discrete, paced };

// Frames a second enough for what moves slowly: the endless sways, swings
// and glows, a puff or a leaf drifting a few dozen points. It is the rate at
// which a resting troupe's ticks redraw the scene anyway, so a quiet scene
// needs no frames of its own.
inline constexpr double slowFrameRate = 12;
// Frames a second enough for a short flight of sparks, hearts or dust: the
// eye follows a small sprite that lives a second or so no better at the
// display's 60.
inline constexpr double effectFrameRate = 30;

struct Animation {
    enum class Kind { basic, keyframe, group };
    Kind kind = Kind::basic;
    std::string keyPath;

    // Timing. A begin time of 0 on an animation added to a layer means "now";
    // inside a group it is relative to the group's start. A duration of 0
    // means 0.25 s on its own and the group's duration inside a group.
    double beginTime = 0;
    double duration = 0;
    double speed = 1;
    double timeOffset = 0;
    double repeatCount = 0;     // fractions allowed; infinity repeats forever
    double repeatDuration = 0;  // when set, the active time instead of repeatCount
    bool autoreverses = false;
    FillMode fillMode = FillMode::removed;
    TimingFunction timingFunction;
    bool removedOnCompletion = true;
    bool additive = false;
    // The most frames a second it takes to show this animation well; 0 asks
    // for every refresh of the display. A slow sway or glow of pixel art
    // looks the same at a third of the display's rate and costs a third.
    double frameRate = 0;

    // Basic: the usual from/to/by combinations; a missing end is the value the
    // layer would show without this animation.
    std::optional<Value> from, to, by;

    // Keyframe: values with optional key times (evenly spread when empty; one
    // more key time than values is accepted for discrete), per-segment timing
    // functions, or a path for a point property.
    std::vector<Value> values;
    std::vector<double> keyTimes;
    std::vector<TimingFunction> timingFunctions;
    PathRef path;
    CalculationMode calculationMode = CalculationMode::linear;
    // The path measured once; the Stage fills it in when the animation is added.
    std::shared_ptr<const PathSampler> pathSampler;

    // Group.
    std::vector<Animation> animations;

    // Called once when the animation ends (finished) or is removed or
    // replaced before its end (not finished). Children of groups are never
    // called; the group is.
    std::function<void(bool finished)> completion;
    // When the animation finishes, also take its layer out of the tree.
    bool removesLayerOnCompletion = false;

    static Animation basic(std::string keyPath, std::optional<Value> from, std::optional<Value> to, double duration = 0);
    static Animation keyframe(std::string keyPath, std::vector<Value> values, std::vector<double> keyTimes = {},
                              double duration = 0);
    static Animation keyframePath(std::string keyPath, Path path, double duration = 0,
                                  CalculationMode mode = CalculationMode::linear);
    static Animation group(std::vector<Animation> animations, double duration);

    // The duration it runs with when its own is 0.
    double effectiveDuration(double inherited) const { return duration > 0 ? duration : inherited; }
    // Seconds of parent time from the begin time to the end (infinity when it repeats forever).
    double activeDuration(double inherited) const;
};

// A short flourish that names no pace of its own (a pop, a fade, a grow, a
// hop) gets the effects' pace: the display's full rate would only wake the
// program and the X server twice as often for a change nobody can see.
inline void paceAsEffect(Animation& animation)
{
    if (!(animation.frameRate > 0))
        animation.frameRate = effectFrameRate;
}

// The simple time of an animation (within one iteration, 0…duration, before
// its timing function) at a parent time, or nothing when it shows nothing then.
std::optional<double> simpleTime(const Animation& animation, double parentTime, double duration);

// Lays the animation's values over `state` at a parent time; a missing from or
// to value is the one `state` holds when this animation's turn comes.
void applyAnimation(const Animation& animation, double parentTime, double inheritedDuration, LayerState& state);

// Helpers for values of one kind; mixed kinds give the first value.
Value interpolate(const Value& from, const Value& to, double t);
Value addValues(const Value& a, const Value& b);

}  // namespace stage
