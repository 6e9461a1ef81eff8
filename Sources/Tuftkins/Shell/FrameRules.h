#pragma once
// The frame pipeline's decisions as plain functions: which window changes
// count, the next timer rate, where the home under the menu bar goes, and
// which window the text sensing reads. How often the windows are read again
// is the model's (Engine/WindowRefresh.h).

#include "Engine/World.h"
#include "Screens.h"
#include "Sensing/Sensing.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace FrameRules {

// Whether the pointer is read on this tick: on every tick while something
// follows it closely (a drag, the lift chord held or the lift up, a creature
// chasing it), else at a calm troupe's pace, about 12 times a second (a tick
// of that pace, early within its timer's tolerance, still reads it).
struct PointerInputs {
    double sinceRead = 1e9;  // seconds since the pointer was last read
    bool dragging = false;
    bool liftKeys = false;  // the chord is held or the lift is up
};
bool pointerDue(const PointerInputs& in, const World& world);

// Gives each window the text lines last recognised in it while its size is
// within 2 points of the size it had then; other windows get none.
void applyRecognisedLines(std::vector<WindowInfo>& windows,
                          const std::function<const ScreenSense::Recorded*(std::int64_t)>& recorded);

// True when a window some creature stands on appeared, disappeared, moved or
// resized between the two signatures.
bool windowUnderCreatureChanged(const std::map<std::int64_t, Rect>& before,
                                const std::map<std::int64_t, Rect>& after, const World& world);

struct RateInputs {
    double windowChangeAge = 1e9;
    bool dragging = false;
    bool lifting = false;     // the cursor lift is up (World::lift)
    double desired = 12;      // World::desiredTickRate()
    bool bubbles = false;
    bool fastScene = false;   // spectacle, balls, ferry, merchant, showcase, grapple or glide
    bool propsOrBalloons = false;
    bool away = false;
    bool lowPower = false;
};
double nextRate(const RateInputs& in);
// The fast-scene test over the world (the showcase is added by the caller).
bool fastScene(const World& world);

Rect toRect(const ScreenRect& r);
// The home under the notch, else 190 points centred on the first screen.
std::optional<NotchHome> notchHome(const std::vector<ScreenInfo>& screens);
// The home in the first screen's top-right corner, for compact mode.
std::optional<NotchHome> cornerHome(const std::vector<ScreenInfo>& screens);

// The front app's first on-screen window larger than 200 by 150 points.
std::optional<ScreenSense::FrontWindow> pickFrontWindow(const std::vector<HostWindow>& windows,
                                                        std::int64_t frontPID);

// The drawn size and roof of a village house of a known biome, from the
// width and height in pixels of its unlit sprite; absent for other biomes.
std::optional<HouseFit> houseFit(const House& house,
                                 const std::function<std::optional<Vec2>(std::string_view biome)>& spriteSize);
// The width and height in pixels of the finished, unlit house of a biome;
// absent for a text that names no biome (the mine, the item houses).
std::optional<Vec2> houseSprite(std::string_view biome);

}  // namespace FrameRules
