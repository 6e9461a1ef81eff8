#pragma once
// The real overlay: one panel per display with a root layer each, every
// creature's sprite and ground shadow drawn from the World once per frame,
// compact mode, the pointer (poke, pet, drag and throw, click-through) and
// speech bubbles with hover text. The panels come from an OverlayWindows
// (X11 in the app, a recording stand-in in tests); media time from a clock
// function, text sizes from a TextMetrics.

#include "Overlay/OverlayService.h"
#include "Overlay/OverlayWindows.h"
#include "Sensing/Sensing.h"
#include "SpriteLibrary.h"
#include "Stage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace stage {
class TextMetrics;
}
class FocusGardenRenderer;

class OverlayStage final : public OverlayController, public OverlayPointer {
public:
    // Puts the renderers that draw the world's features on a new stage, with
    // the stage's media time and jitter. The stage's maker chooses them, so
    // the overlay depends on none of them; none leaves the null renderers.
    using RendererInstaller = std::function<void(OverlayStage& stage, World& world, std::function<double()> now,
                                                 std::function<double()> jitter)>;

    // `jitter` draws the effects' visual randomness, uniform in [0, 1]; without
    // one a fixed-seed source is used, so runs repeat.
    OverlayStage(World& world, const SpriteLibrary::SpeciesByID& species, std::unique_ptr<OverlayWindows> windows,
                 std::unique_ptr<const stage::TextMetrics> metrics, std::function<double()> mediaTime,
                 const RendererInstaller& installRenderers, std::function<double()> jitter = {});
    ~OverlayStage() override;
    OverlayStage(const OverlayStage&) = delete;
    OverlayStage& operator=(const OverlayStage&) = delete;

    // ---- OverlayController ----
    void render() override;
    // A repaint-only frame, from the panels' frame source at the display's
    // rate: the Stage runs to the media time (animations, their
    // completions, deferred work, particles) and the roots are shown again
    // with the last clickable areas. The model is not touched, so this runs
    // while the troupe is paused too.
    void frame();
    void updateClickThrough() override;
    void showBubble(const std::string& text, std::int64_t creatureID, double seconds) override;
    void setMeetingTitle(const std::string& title) override { meetingTitle_ = title; }
    void rebuildScreens() override;
    void keepInside(const std::vector<UsableArea>& areas) override;
    bool dragging() const override { return dragging_; }
    bool showsBubbles() const override { return !bubbles_.empty(); }
    bool showsProps() const override { return ecoView().showsProps(); }
    bool showsBalloons() const override { return ecoView().showsBalloons(); }
    void setPaused(bool paused) override;
    void setHidden(bool hidden) override;
    void setTickRate(double hz) override { tickRate_ = hz; }
    void setIcons(DesktopIcons* sensor) override { icons = sensor; }
    std::set<std::int64_t> liftedIcons() const override { return liftedIcons_; }
    void setFocusGarden(const FocusPlanter* garden, std::function<bool()> thirsty) override;
    void focusGardenBurst(GardenBurst kind) override;
    void celebrateAt(const Creature& c) override;
    FocusGardenRenderer& focusGarden() { return *focusGarden_; }
    // The world's events of one tick, each shown as a small reaction at its creature.
    void handle(const std::vector<WorldEvent>& events) override;
    // A coding session's work of one tick: blocks laid, commands, web
    // requests, plans and finished helpers, each a one-shot reaction.
    void handleClaude(const std::vector<ClaudeWorkEvent>& events) override;

    // ---- Screens and places ----
    struct ScreenRef {
        Rect frame;
        std::shared_ptr<stage::Layer> root;
        double scale = 1;
    };
    // Kept from the last rebuild of the screens: the passes read them every frame.
    const std::vector<ScreenRef>& screenRefs() const { return screenRefs_; }
    // Device pixels per point of screen si; 1 for a bad index.
    double screenScale(std::size_t si) const { return si < screens_.size() ? screens_[si].scale : 1; }
    std::size_t screenIndex(Vec2 p) const;
    // The screen holding a world point, and the point in that screen's root; none without screens.
    std::optional<std::pair<std::size_t, stage::Point>> localPoint(Vec2 p) const;
    // Puts the layer on screen si's root unless it is there already; a bad index or no layer does nothing.
    // The compositor paints every root at its panel's own scale, so the layer needs no scale of its own.
    void attach(const std::shared_ptr<stage::Layer>& layer, std::size_t si) const;
    // Where the creature's feet, raised by dy, lie in the root that holds its sprite.
    std::optional<std::pair<std::size_t, Vec2>> localPoint(const Creature& c, double dy) const;
    std::shared_ptr<Creature> creature(std::int64_t id) const;
    // The loaded species, by id: their display names caption the village homes.
    const SpriteLibrary::SpeciesByID& species() const { return species_; }
    bool paused() const { return paused_; }
    bool hidden() const { return hidden_; }
    const std::optional<std::string>& meetingTitle() const { return meetingTitle_; }
    bool peerOnline = false;
    // Off, the stage is brought up to date every tick but never shown: what
    // the tick itself costs, apart from painting, for the tick benchmark.
    bool presents = true;

    // The desktop-icon sensor, when the application has one.
    DesktopIcons* icons = nullptr;
    // The "icons.enabled" setting; the application reads it from its settings.
    std::function<bool()> iconsEnabled = [] { return true; };
    // ---- Desktop icon play (Overlay/IconPlay.cpp) ----
    // Once a frame: a creature that stood on an icon for a while carries it
    // about, then it flies back to its place.
    void updateIconPlay();
    void endCarry(std::int64_t creatureID, bool animated);
    struct Carry {
        DesktopIcons::Icon icon;       // as it was when lifted
        std::shared_ptr<stage::Layer> copy;   // the picture over the creature's head
        std::shared_ptr<stage::Layer> patch;  // the wallpaper over the real icon
        double until = 0;              // media clock: the icon goes back
    };
    const std::map<std::int64_t, Carry>& carries() const { return carries_; }
    double nextPickup() const { return nextPickup_; }
    // The screen whose root shows a global rectangle (by its centre), and the rectangle in that root.
    std::optional<std::pair<std::size_t, Rect>> layerRect(Rect r) const;

    // ---- One-shot effects: fresh layers that animate once and remove themselves ----
    using ImageRef = std::shared_ptr<const Image>;
    struct Spread {
        double lo = 0, hi = 0;
    };
    // A layer showing the image magnified by `scale`, on top of the screen's root; si must be valid.
    std::shared_ptr<stage::Layer> particle(const ImageRef& image, std::size_t si, double scale);
    // Plays the animation once, holds its end values, then takes the layer
    // away; at most stage::effectFrameRate frames a second.
    void run(const std::shared_ptr<stage::Layer>& layer, stage::Animation animation);
    // `count` particles from `at` in screen si's root, the images taken in turn, each
    // flying by an offset drawn from dx and dy and starting `stagger` after the last.
    // A slow drift may ask for fewer frames than stage::effectFrameRate (0: that rate).
    void burst(const std::vector<ImageRef>& images, std::size_t si, Vec2 at, int count, Spread dx, Spread dy,
               double duration, double delay = 0, double stagger = 0, double frameRate = 0);
    void sparkle(Vec2 at) override;
    // Rings opening and closing where a creature leaves for or comes back from the phone.
    void portal(Vec2 at) override;
    // Across the top of the first screen; not while the overlay is hidden.
    void shootingStar() override;
    void bondLevelUp(const Creature& c) override;
    void setPeerOnline(bool online) override { peerOnline = online; }
    // Creature-bound effects; nothing for a creature that has no screen yet.
    void spawnEffect(const ImageRef& image, const Creature& c, double drift, double delay);
    void spawnPop(const ImageRef& image, const Creature& c);
    void spawnStars(const Creature& c);
    void spawnDust(const Creature& c, double strength);
    void iconBoing(const DesktopIcons::Icon& icon);
    // The species' special move by its exact name; unknown names sparkle.
    void spawnSpecial(const std::string& kind, const Creature& c);

    // ---- Pointer (from the panels) ----
    void mouseDown(Vec2 p, int clickCount) override;
    void mouseDragged(Vec2 p, double time) override;
    void mouseUp(Vec2 p, double time) override;
    void rightMouseDown(Vec2 p) override;
    void mouseMoved(Vec2 p) override;

    // Who asked for the frames that run apart from the ticks, and what the
    // ticks and frames did, since the stage was made: the performance
    // report's figures.
    struct FrameCounts {
        std::int64_t tickPresents = 0;   // ticks that presented the stage
        std::int64_t tickDeferrals = 0;  // ticks that left it to the frame due next
        std::int64_t frames = 0;         // frames run apart from the ticks
        std::int64_t askedEveryRefresh = 0;  // something changes smoothly
        std::int64_t askedAtPace = 0;        // slow animations alone
        std::int64_t askedWhenDue = 0;       // the next thing that comes due
        std::int64_t askedByWork = 0;        // work scheduled outside a frame, a new area, a pause
    };
    const FrameCounts& frameCounts() const { return frameCounts_; }

    // ---- What the stage shows, for its renderers and tests ----
    stage::Stage& stage() { return stage_; }
    std::shared_ptr<stage::Layer> spriteLayer(std::int64_t id) const;
    std::shared_ptr<stage::Layer> shadowLayer(std::int64_t id) const;
    std::shared_ptr<stage::Layer> bubbleLayer(std::int64_t id) const;
    std::optional<std::size_t> layerScreen(std::int64_t id) const;
    // The bubble's text, while it shows.
    std::optional<std::string> bubbleText(std::int64_t id) const;
    std::optional<std::int64_t> hovered() const { return hoverID_; }

private:
    struct Screen {
        Rect frame;
        std::shared_ptr<stage::Layer> root;
        double scale = 1;
        std::optional<Rect> keptInside;  // the root's points the panel draws in; none: all
    };
    struct Bubble {
        std::shared_ptr<stage::Layer> layer;
        std::size_t screen = 0;
        double until = 0;
        std::string text;
        bool below = false;  // under its creature, the tail pointing up
    };
    static void shapeBubble(stage::Layer& bubble, double bodyHeight, double textHeight, bool tailUp);

    const EcoRenderer& ecoView() const { return const_cast<OverlayStage*>(this)->ecoFX(); }
    const std::vector<Rect>& frames() const { return frames_; }
    void updateShadow(const Creature& c, std::size_t si, Vec2 origin);
    // Whether this tick brings the creature's sprite up to date: once a
    // slot of its own pace (a spin turns at the display's).
    bool spriteDue(const Creature& c, bool spinning, double now);
    // Its place, turn, ground shadow and picture as the model has them now.
    void showSprite(const Creature& c, stage::Layer& layer, const LoadedSpecies& frames, std::size_t si, Vec2 origin,
                    std::optional<double> spin);
    void applyCompact();
    void react(const WorldEvent& event);
    void blockPlaced(std::int64_t workerID, std::int64_t count);
    void paperBirdFlight(std::int64_t workerID);
    void helperBack(std::int64_t workerID);
    // Uniform in lo…hi, from the jitter source.
    double uniform(double lo, double hi);
    // Runs `work` that many seconds from now on the media clock, unless the stage has gone.
    void later(double seconds, std::function<void(OverlayStage&)> work);
    // `alive`: the ids of the world's creatures, sorted.
    void updateBubbles(const std::vector<std::int64_t>& alive);
    void positionBubble(std::int64_t id);
    void updateHover();
    void fadeOut(const std::shared_ptr<stage::Layer>& layer);
    bool clickableAt(Vec2 p) const;
    void applyClickThrough();
    void setClickThrough(std::optional<std::size_t> panel);
    void pointerMoved(Vec2 p);
    // Every screen's clickable areas, in its root's points, into `out`.
    void clickableAreas(std::vector<std::vector<Rect>>& out) const;
    // Calls `visit` with each renderer's clickable props in turn, with no
    // list of them all.
    template <typename Visit>
    void visitPropHitShapes(Visit&& visit) const;
    double present(const std::vector<std::vector<Rect>>& clickable);
    bool ticksKeepUpWith(double rate) const;
    bool framesShowTicks() const;
    void askForFrames(double rate);

    World& world_;
    const SpriteLibrary::SpeciesByID& species_;
    std::unique_ptr<OverlayWindows> windowsOwned_;
    OverlayWindows& windows_;
    std::unique_ptr<const stage::TextMetrics> metrics_;
    std::function<double()> now_;
    std::function<double()> jitter_;
    stage::Stage stage_;
    // Deferred effects hold this weakly: they do nothing once the stage is gone.
    std::shared_ptr<OverlayStage*> alive_;
    std::vector<Screen> screens_;
    // What screens_ holds, as the passes ask for it.
    std::vector<ScreenRef> screenRefs_;
    std::vector<Rect> frames_;
    std::optional<std::string> meetingTitle_;
    std::unique_ptr<FocusGardenRenderer> focusGarden_;

    std::map<std::int64_t, std::shared_ptr<stage::Layer>> shadows_;
    std::map<std::int64_t, std::shared_ptr<stage::Layer>> layers_;
    std::map<std::int64_t, std::int64_t> shownFrame_;
    // The pace and the slot of it at which each sprite was last brought up to date.
    struct ShownAt {
        double rate = 0;
        std::int64_t slot = 0;
    };
    std::map<std::int64_t, ShownAt> shownAt_;
    std::map<std::int64_t, std::size_t> layerScreen_;
    std::map<std::int64_t, double> sleepBubbleTimer_;
    std::map<std::int64_t, Bubble> bubbles_;

    std::shared_ptr<Creature> pressed_;
    std::optional<std::int64_t> pressedProp_;
    std::optional<std::int64_t> pressedPlatform_;
    std::optional<std::int64_t> hoverID_;
    double hoverSince_ = 0;
    std::map<std::int64_t, double> hoverShown_;
    Vec2 pressStart_;
    bool dragging_ = false;
    std::optional<Vec2> lastMouse_;
    bool paused_ = false;
    bool hidden_ = false;
    // The application's tick rate: each tick presents the stage, so slow
    // animations need no frames of their own while it runs often enough.
    double tickRate_ = 0;
    bool compactShown_ = false;
    std::vector<std::shared_ptr<stage::Layer>> compactHidden_;
    double lastCompactSweep_ = 0;
    std::vector<std::vector<Rect>> lastClickable_;
    // Desktop icon play: the icons carried, at most one carry at a time, and
    // since when each creature stands on which icon.
    struct OnIcon {
        std::int64_t icon = 0;
        double since = 0;
    };
    std::set<std::int64_t> liftedIcons_;
    std::map<std::int64_t, Carry> carries_;
    std::map<std::int64_t, OnIcon> onIconSince_;
    double nextPickup_ = 0;
    void dropCarry(std::int64_t creatureID);
    bool framing_ = false;  // inside render() or frame(): they ask for the next frame themselves
    // The pace of the frames that run apart from the ticks: 0 when they run
    // at the display's rate, none when only a coming event wants a frame.
    // While they run they show the ticks' changes too.
    std::optional<double> framePace_;
    FrameCounts frameCounts_;
};
