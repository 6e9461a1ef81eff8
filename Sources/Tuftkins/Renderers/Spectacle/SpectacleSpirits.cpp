// The grove's night spirits: small glowing sprites that appear one by one
// around the plants and houses, drift about their spot for up to 18 s and
// slip away when a creature comes close.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "Overlay/OverlayGeometry.h"
#include "Overlay/OverlayStage.h"
#include "StoryArt.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double spiritLife = 18;
constexpr std::size_t spiritCap = 6;
constexpr double spiritShyness = 90;

}  // namespace

void SpectacleFX::renderSpirits()
{
    const double now = now_();
    const auto floor = world_.groveFloor();
    if (!floor)
        return;
    const Grove& grove = *world_.grove;

    if (world_.isNight && t_.spirits.size() < spiritCap && now >= t_.nextSpirit) {
        t_.nextSpirit = now + uniform(4, 10);
        std::vector<Vec2> homes;
        for (std::size_t n = 0; n < grove.plants.size(); ++n) {
            const auto i = static_cast<std::int64_t>(n);
            const Vec2 base = grove.base(i, *floor);
            homes.push_back({base.x, base.y + grove.size(i).y * 0.5});
        }
        for (const House& house : grove.village)
            homes.push_back({floor->minX() + house.x * floor->w, floor->minY() + house.h * 0.6});
        if (!homes.empty()) {
            const auto pick = std::min(homes.size() - 1, static_cast<std::size_t>(uniform(0, static_cast<double>(homes.size()))));
            const double dx = uniform(-60, 60);
            const double dy = uniform(0, 50);
            if (const auto at = local({homes[pick].x + dx, homes[pick].y + dy})) {
                auto layer = pixelLayer();
                layer->setName(layerName("spirits", static_cast<std::int64_t>(t_.spirits.size())));
                layer->setContents(StoryArt::spirit(0));
                layer->setBounds({0, 0, 18, 18});
                layer->setZPosition(22);
                layer->setShadow({0.8, 1, 0.7, 1}, 0.9, 6, {0, 0});
                layer->setOpacity(0);
                layer->setPosition(at->second);
                attach(layer, at->first);
                t_.spirits.push_back({layer, at->second, at->first, now, uniform(0, 6)});
            }
        }
    }

    const auto& screens = overlay_.screenRefs();
    std::vector<SpectacleTables::Spirit> kept;
    for (auto& spirit : t_.spirits) {
        const Vec2 origin = spirit.si < screens.size()
                                ? Vec2{screens[spirit.si].frame.minX(), screens[spirit.si].frame.minY()}
                                : Vec2{0, 0};
        const double age = now - spirit.born;
        const double x = spirit.home.x + 24 * std::sin(age * 0.7 + spirit.phase);
        const double y = spirit.home.y + 10 * std::sin(age * 1.3 + spirit.phase);
        const Vec2 world{x + origin.x, y + origin.y};
        const bool near = std::any_of(world_.creatures.begin(), world_.creatures.end(), [&](const auto& c) {
            if (c->homeUntil)
                return false;
            const double bodyY = c->pos.y + static_cast<double>(c->species.frameHeight) * c->species.scale * 0.5;
            return std::hypot(c->pos.x - world.x, bodyY - world.y) < spiritShyness;
        });
        double brightness = 0;
        if (!near && world_.isNight)
            brightness = std::max(0.0, std::min((spiritLife - age) / 1.5, 1.0) * std::min(age / 1.5, 1.0));
        spirit.layer->setOpacity(brightness * 0.95);
        // Whole pixels: the drift moves less than a pixel a tick, and a
        // sprite nudged by a fraction repaints without looking any different.
        spirit.layer->setPosition({OverlayGeometry::roundPoint(x), OverlayGeometry::roundPoint(y)});
        // The antennae flip every third of a second, between two shared pictures.
        const auto frame = static_cast<int>(std::fmod(std::floor(std::max(0.0, age) * 3), 2.0));
        if (spirit.layer->contents() != StoryArt::spirit(frame))
            spirit.layer->setContents(StoryArt::spirit(frame));
        if (age >= spiritLife || (near && age > 2)) {
            spirit.layer->removeFromSuperlayer();
            continue;
        }
        kept.push_back(std::move(spirit));
    }
    t_.spirits = std::move(kept);
}
