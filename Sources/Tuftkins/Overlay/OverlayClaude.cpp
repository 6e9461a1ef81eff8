// The momentary reactions to a coding session's work: a block laid on the
// worker's build, steam for a command, a paper bird for a web request, a
// flag for a plan and a thank-you for a finished helper. The lasting work
// site is the work-site renderer's; these only play once and go.

#include "Overlay/OverlayStage.h"

#include "BuildArt.h"
#include "Effects.h"

#include <array>
#include <cstdlib>

using stage::Animation;
using stage::Value;

namespace {

double claudeSpriteHeight(const Creature& c) { return static_cast<double>(c.species.frameHeight) * c.species.scale; }

const std::array<const char*, 3> helperBackTexts{"A helper's back!", "Thanks, little one.", "One part done."};

}  // namespace

void OverlayStage::handleClaude(const std::vector<ClaudeWorkEvent>& events)
{
    for (const ClaudeWorkEvent& event : events) {
        if (const auto* placed = event.as<ClaudeWorkEvent::PlacedBlock>())
            blockPlaced(placed->worker, placed->count);
        else if (const auto* ran = event.as<ClaudeWorkEvent::Run>()) {
            if (const auto c = creature(ran->worker)) {
                spawnEffect(Effects::steam(), *c, 6, 0);
                spawnEffect(Effects::steam(), *c, -8, 0.2);
            }
        } else if (const auto* web = event.as<ClaudeWorkEvent::Web>())
            paperBirdFlight(web->worker);
        else if (const auto* plan = event.as<ClaudeWorkEvent::Plan>()) {
            if (const auto c = creature(plan->worker))
                spawnEffect(ClaudeIcons::flag(), *c, 0, 0);
        } else if (const auto* left = event.as<ClaudeWorkEvent::HelperLeft>())
            helperBack(left->worker);
        // The session's weather is drawn with the work site; a look or a
        // helper joining has no reaction of its own.
    }
}

void OverlayStage::blockPlaced(std::int64_t workerID, std::int64_t count)
{
    const auto site = ecoView().buildSite(workerID);
    const auto c = creature(workerID);
    if (!site || !site->layer || !c || !c->job || site->screen >= screens_.size())
        return;
    const std::int64_t seedID = c->job->windowID.value_or(workerID);
    const Biome biome = site->biome.value_or(
        Biome::pick(Biome::ShelfStyle::plank, static_cast<std::uint64_t>(std::llabs(seedID)),
                    static_cast<int>(world_.month)));
    const stage::Rect frame = site->layer->frame();
    if (count >= 1) {
        const auto& cells = BuildArt::cells(biome);
        if (!cells.empty()) {
            const auto index = static_cast<std::size_t>(std::min<std::int64_t>(count, std::ssize(cells)) - 1);
            const BuildArt::Cell& cell = cells[index];
            const Vec2 at{frame.minX() + (5.0 * cell.column + 2) * 3, frame.minY() + (5.0 * cell.row + 2) * 3};
            burst({Effects::dust(), Effects::smallStar()}, site->screen, at, 3, {-14, 14}, {-4, 14}, 0.45);
            if (count == std::ssize(cells))
                burst({Effects::sparkle(), Effects::star(), Effects::heart()}, site->screen,
                      {frame.midX(), frame.maxY()}, 10, {-40, 40}, {10, 60}, 1.4, 0, 0.05);
        }
    }
    Animation thunk = Animation::keyframe("transform.scale.y", {1.0, 1.06, 0.98, 1.0}, {0, 1.0 / 3, 2.0 / 3, 1});
    thunk.duration = 0.25;
    thunk.beginTime = now_();
    stage::paceAsEffect(thunk);
    stage_.add(site->layer, "thunk", std::move(thunk));
}

void OverlayStage::paperBirdFlight(std::int64_t workerID)
{
    const auto c = creature(workerID);
    const auto si = layerScreen(workerID);
    if (!c || !si || *si >= screens_.size())
        return;
    const Rect& origin = screens_[*si].frame;
    const double f = c->facing < 0 ? -1 : 1;
    const stage::Point p0{c->pos.x - origin.x, c->pos.y - origin.y + 0.8 * claudeSpriteHeight(*c)};
    auto bird = particle(ClaudeIcons::paperBird(), *si, 3);
    bird->setPosition(p0);
    Animation flight = Animation::keyframe(
        "position",
        {Value{p0}, Value{stage::Point{p0.x + 220 * f, p0.y + 160}}, Value{stage::Point{p0.x + 260 * f, p0.y + 190}},
         Value{p0}},
        {0, 0.45, 0.55, 1});
    flight.timingFunction = stage::TimingFunction::easeInEaseOut();
    flight.duration = 2.4;
    run(bird, std::move(flight));
}

void OverlayStage::helperBack(std::int64_t workerID)
{
    const auto c = creature(workerID);
    const auto si = layerScreen(workerID);
    if (!c || !si || *si >= screens_.size())
        return;
    const Rect& origin = screens_[*si].frame;
    burst({Effects::leaf(), Effects::sparkle()}, *si,
          {c->pos.x - origin.x, c->pos.y - origin.y + 0.5 * claudeSpriteHeight(*c)}, 4, {-18, 18}, {6, 28}, 0.8);
    const auto pick = std::min<std::size_t>(static_cast<std::size_t>(uniform(0, 3)), helperBackTexts.size() - 1);
    showBubble(helperBackTexts[pick], workerID, 2);
}
