#pragma once
// The real overlay: one panel per display with a root layer each, every
// creature's sprite and ground shadow drawn from the World once per frame,
// compact mode, the pointer (poke, pet, drag and throw, click-through) and
// speech bubbles with hover text. The panels come from an OverlayWindows
// (X11 in the app, a recording stand-in in tests); media time from a clock
// function, text sizes from a TextMetrics.

#include "Overlay/OverlayService.h"
#include "Overlay/OverlayWindows.h"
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

class OverlayStage final : public OverlayController, public OverlayPointer {
public:
    OverlayStage(World& world, const SpriteLibrary::SpeciesByID& species, std::unique_ptr<OverlayWindows> windows,
                 std::unique_ptr<const stage::TextMetrics> metrics, std::function<double()> mediaTime);
    ~OverlayStage() override;
    OverlayStage(const OverlayStage&) = delete;
    OverlayStage& operator=(const OverlayStage&) = delete;

    // ---- OverlayController ----
    void render() override;
    void updateClickThrough() override;
    void showBubble(const std::string& text, std::int64_t creatureID, double seconds) override;
    void setMeetingTitle(const std::string& title) override { meetingTitle_ = title; }
    void rebuildScreens() override;
    bool dragging() const override { return dragging_; }
    bool showsBubbles() const override { return !bubbles_.empty(); }
    bool showsProps() const override { return ecoView().showsProps(); }
    bool showsBalloons() const override { return ecoView().showsBalloons(); }
    void setPaused(bool paused) override;
    void setHidden(bool hidden) override;

    // ---- Screens and places ----
    struct ScreenRef {
        Rect frame;
        std::shared_ptr<stage::Layer> root;
        double scale = 1;
    };
    std::vector<ScreenRef> screenRefs() const;
    std::size_t screenIndex(Vec2 p) const;
    // Where the creature's feet, raised by dy, lie in the root that holds its sprite.
    std::optional<std::pair<std::size_t, Vec2>> localPoint(const Creature& c, double dy) const;
    std::shared_ptr<Creature> creature(std::int64_t id) const;
    bool paused() const { return paused_; }
    bool hidden() const { return hidden_; }
    const std::optional<std::string>& meetingTitle() const { return meetingTitle_; }
    bool peerOnline = false;

    // ---- Pointer (from the panels) ----
    void mouseDown(Vec2 p, int clickCount) override;
    void mouseDragged(Vec2 p, double time) override;
    void mouseUp(Vec2 p, double time) override;
    void rightMouseDown(Vec2 p) override;
    void mouseMoved(Vec2 p) override;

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
    };
    struct Bubble {
        std::shared_ptr<stage::Layer> layer;
        std::size_t screen = 0;
        double until = 0;
        std::string text;
    };

    const EcoRenderer& ecoView() const { return const_cast<OverlayStage*>(this)->ecoFX(); }
    std::vector<Rect> frames() const;
    void updateShadow(const Creature& c, std::size_t si, Vec2 origin);
    void applyCompact();
    void sleepPuff(const Creature& c, std::size_t si);
    void updateBubbles(const std::set<std::int64_t>& alive);
    void positionBubble(std::int64_t id);
    void updateHover();
    void fadeOut(const std::shared_ptr<stage::Layer>& layer);
    bool clickableAt(Vec2 p) const;
    void applyClickThrough();
    void setClickThrough(std::optional<std::size_t> panel);
    void pointerMoved(Vec2 p);
    std::vector<std::vector<Rect>> clickableAreas() const;

    World& world_;
    const SpriteLibrary::SpeciesByID& species_;
    std::unique_ptr<OverlayWindows> windowsOwned_;
    OverlayWindows& windows_;
    std::unique_ptr<const stage::TextMetrics> metrics_;
    std::function<double()> now_;
    stage::Stage stage_;
    std::vector<Screen> screens_;
    std::optional<std::string> meetingTitle_;

    std::map<std::int64_t, std::shared_ptr<stage::Layer>> shadows_;
    std::map<std::int64_t, std::shared_ptr<stage::Layer>> layers_;
    std::map<std::int64_t, std::int64_t> shownFrame_;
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
    bool compactShown_ = false;
    std::vector<std::shared_ptr<stage::Layer>> compactHidden_;
    double lastCompactSweep_ = 0;
};
