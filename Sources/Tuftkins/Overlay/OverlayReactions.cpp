// What the stage shows for each world event of a tick: hearts for pokes and
// petting, a mark when startled, dust after hard landings, stars when dizzy,
// notes on the dance beat. The spectacle renderer sees every event first and
// draws the reactions that involve several creatures.

#include "Overlay/OverlayStage.h"

#include "Effects.h"

#include <algorithm>

namespace {

double reactionHeight(const Creature& c)
{
    return static_cast<double>(c.species.frameHeight) * c.species.scale;
}

}  // namespace

void OverlayStage::handle(const std::vector<WorldEvent>& events)
{
    for (const WorldEvent& event : events) {
        fx().handleWorld(event);
        react(event);
    }
}

void OverlayStage::react(const WorldEvent& event)
{
    // Between two creatures: a point in the first one's screen, midway along x
    // and `rise` of its height above its feet; nothing until both are drawn.
    const auto between = [this](std::int64_t first, std::int64_t second,
                                double rise) -> std::optional<std::pair<std::size_t, Vec2>> {
        const auto a = creature(first);
        const auto b = creature(second);
        if (!a || !b || !localPoint(*b, 0))
            return std::nullopt;
        const auto local = localPoint(*a, 0);
        if (!local)
            return std::nullopt;
        const Rect& f = screens_[local->first].frame;
        return std::pair{local->first,
                         Vec2{(a->pos.x + b->pos.x) / 2 - f.x, local->second.y + rise * reactionHeight(*a)}};
    };

    if (const auto* e = event.as<WorldEvent::Poked>()) {
        if (const auto c = creature(e->id))
            spawnEffect(Effects::heart(), *c, 0, 0);
    } else if (const auto* e = event.as<WorldEvent::Petted>()) {
        if (const auto c = creature(e->id)) {
            spawnEffect(Effects::heart(), *c, -14, 0);
            spawnEffect(Effects::smallHeart(), *c, 16, 0.25);
        }
    } else if (const auto* e = event.as<WorldEvent::WokeUp>()) {
        // Only while it is still waking: a creature already picked up shows nothing.
        if (const auto c = creature(e->id); c && c->activity == Activity::wake)
            spawnPop(Effects::bang(), *c);
    } else if (const auto* e = event.as<WorldEvent::Landed>()) {
        const auto c = creature(e->id);
        if (!c)
            return;
        if (const auto icon = world_.iconUnder(*c)) {
            // An icon takes the landing, however hard: it bounces and raises no dust.
            if (icons)
                for (const DesktopIcons::Icon& shown : icons->visible())
                    if (shown.id == *icon) {
                        iconBoing(shown);
                        break;
                    }
            return;
        }
        if (e->impact > 650)
            spawnDust(*c, std::min(e->impact / 2000, 1.0));
    } else if (const auto* e = event.as<WorldEvent::Dizzy>()) {
        if (const auto c = creature(e->id))
            spawnStars(*c);
    } else if (const auto* e = event.as<WorldEvent::Alert>()) {
        if (const auto c = creature(e->id))
            spawnPop(Effects::bang(), *c);
    } else if (const auto* e = event.as<WorldEvent::Special>()) {
        if (const auto c = creature(e->id))
            spawnSpecial(e->effect, *c);
    } else if (const auto* e = event.as<WorldEvent::Greet>()) {
        if (const auto at = between(e->id, e->other, 0.8))
            burst({Effects::heart()}, at->first, at->second, 1, {0, 0}, {30, 40}, 1.3);
    } else if (const auto* e = event.as<WorldEvent::Tagged>()) {
        if (const auto c = creature(e->id))
            spawnPop(Effects::bang(), *c);
    } else if (const auto* e = event.as<WorldEvent::Bump>()) {
        if (const auto at = between(e->id, e->other, 0.5))
            burst({Effects::smallStar(), Effects::star()}, at->first, at->second, 4, {-26, 26}, {4, 26}, 0.6);
    } else if (const auto* e = event.as<WorldEvent::Stacked>()) {
        if (const auto rider = creature(e->rider))
            spawnEffect(Effects::smallHeart(), *rider, 10, 0);
    } else if (const auto* e = event.as<WorldEvent::DanceBeat>()) {
        const auto c = creature(e->id);
        const auto local = c ? localPoint(*c, 0.75 * reactionHeight(*c)) : std::nullopt;
        if (local)
            burst({Effects::note(), Effects::note2()}, local->first, local->second, 1, {-26, 26}, {26, 42}, 1.1);
    } else if (const auto* e = event.as<WorldEvent::Startled>()) {
        if (const auto c = creature(e->id))
            spawnPop(Effects::bang(), *c);
    } else if (const auto* e = event.as<WorldEvent::TookOff>()) {
        if (const auto c = creature(e->id))
            spawnDust(*c, 0.3);
    }
    // Falling asleep shows through the frame's sleep puffs; tosses, high fives
    // and catches are drawn by the spectacle renderer.
}
