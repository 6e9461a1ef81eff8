#pragma once
// What the application asks of the overlay stage and its renderers. Until the
// stage exists these do nothing: the base classes are the null objects, and
// the real overlay overrides them.

#include "Engine/World.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Shows the grove, moss, sprout, garden, plan, spectacle, build, terrain,
// expedition, team, merchant and adventure events on the overlay.
class SpectacleRenderer {
public:
    virtual ~SpectacleRenderer() = default;
    virtual void handle(const std::vector<GroveEvent>&) {}
    virtual void handle(const std::vector<SpectacleEvent>&) {}
    virtual void handle(const std::vector<BuildEvent>&) {}
    virtual void handle(const std::vector<TerrainEvent>&) {}
    virtual void handle(const std::vector<ExpeditionEvent>&) {}
    virtual void handle(const std::vector<TeamEvent>&) {}
    virtual void handle(const std::vector<MossEvent>&) {}
    virtual void handle(const std::vector<SproutEvent>&) {}
    virtual void handle(const std::vector<GardenEvent>&) {}
    virtual void handle(const std::vector<ClaudePlanEvent>&) {}
    virtual void handle(const std::vector<MerchantEvent>&) {}
    virtual void handle(const std::vector<AdventureEvent>&) {}
    // Draws the season and weather props anew.
    virtual void rebuild() {}
};

class BonsaiRenderer {
public:
    virtual ~BonsaiRenderer() = default;
    virtual void handle(const std::vector<BonsaiEvent>&) {}
    // Draws the trees anew.
    virtual void rebuild() {}
};

// Wildlife and home events.
class EcoRenderer {
public:
    virtual ~EcoRenderer() = default;
    virtual void handle(const std::vector<EcoEvent>&) {}
    virtual void handle(const std::vector<HomeEvent>&) {}
};

class OverlayController {
public:
    virtual ~OverlayController() = default;

    virtual void handle(const std::vector<WorldEvent>&) {}
    virtual void handleClaude(const std::vector<ClaudeWorkEvent>&) {}
    // Per-frame synchronisation of every layer with the world.
    virtual void render() {}
    virtual void updateClickThrough() {}
    // A speech bubble over the creature for that many seconds.
    virtual void showBubble(const std::string& /*text*/, std::int64_t /*creatureID*/, double /*seconds*/) {}
    // The title shown for the coming meeting.
    virtual void setMeetingTitle(const std::string& /*title*/) {}
    // One panel per current screen.
    virtual void rebuildScreens() {}

    virtual bool dragging() const { return false; }
    virtual bool showsBubbles() const { return false; }
    virtual bool showsProps() const { return false; }
    virtual bool showsBalloons() const { return false; }
    // Desktop icons that creatures carry; their surfaces are left out.
    virtual std::set<std::int64_t> liftedIcons() const { return {}; }

    virtual SpectacleRenderer& fx() { return fx_; }
    virtual BonsaiRenderer& bonsaiFX() { return bonsaiFX_; }
    virtual EcoRenderer& ecoFX() { return ecoFX_; }

private:
    SpectacleRenderer fx_;
    BonsaiRenderer bonsaiFX_;
    EcoRenderer ecoFX_;
};
