// Expeditions and teamwork: what creatures say and the bursts they raise when
// they set out, reach a summit, find or open a chest, ride a zip line, give
// each other a boost or hold up a sign; the route line of a new expedition;
// the standing props (zip lines, pulleys, block stacks, signs, chests and
// flags); gem finds; and the visiting ferry.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "AdventureArt.h"
#include "Effects.h"
#include "Overlay/OverlayStage.h"
#include "OwnerArt.h"
#include "SignArt.h"
#include "TerrainArt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

namespace {

stage::Point expeditionRounded(stage::Point p) { return {std::round(p.x), std::round(p.y)}; }

Vec2 expeditionVec(stage::Point p) { return {p.x, p.y}; }

double expeditionTall(const Creature& c) { return static_cast<double>(c.species.frameHeight) * c.species.scale; }

AdventureArt::Gem artGem(GemKind kind) { return static_cast<AdventureArt::Gem>(static_cast<std::uint8_t>(kind)); }

std::string gemLine(GemKind kind)
{
    if (kind == GemKind::starstone)
        return "A starstone! \u2728";
    std::string gem(name(kind));
    std::transform(gem.begin(), gem.end(), gem.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return std::string(kind == GemKind::sapphire ? "A " : "An ") + gem + "!";
}

}  // namespace

// ---- Expedition events ----

void SpectacleFX::handle(const std::vector<ExpeditionEvent>& events)
{
    static constexpr std::array<const char*, 3> treasureLines{"Treasure! Back soon.", "Ooh, a chest. Mine!",
                                                              "Off to get it!"};
    static constexpr std::array<const char*, 3> climbLines{"To the top!", "Summit time.", "Going up!"};
    static constexpr std::array<const char*, 3> summitLines{"Made it to the top!", "Highest point. Claimed.",
                                                            "What a view."};
    const auto topOf = [this](std::int64_t id) -> std::optional<std::pair<std::size_t, stage::Point>> {
        const auto c = creature(id);
        if (!c)
            return std::nullopt;
        return local({c->pos.x, c->pos.y + expeditionTall(*c)});
    };
    for (const ExpeditionEvent& event : events) {
        if (const auto* e = event.as<ExpeditionEvent::Started>()) {
            const bool treasure = e->goal.as<ExpeditionGoal::Treasure>() != nullptr;
            overlay_.showBubble(treasure ? pickLine(treasureLines) : pickLine(climbLines), e->by, 2.5);
            showRoute(e->by);
        } else if (const auto* e = event.as<ExpeditionEvent::GaveUp>()) {
            overlay_.showBubble("Hmph. Another day.", e->by, 2.0);
        } else if (const auto* e = event.as<ExpeditionEvent::ChestAppeared>()) {
            const auto chest = std::find_if(world_.chests.begin(), world_.chests.end(),
                                            [&](const Chest& c) { return c.id == e->chest; });
            if (chest == world_.chests.end())
                continue;
            if (const auto at = local({chest->pos.x, chest->pos.y + 14}))
                overlay_.burst({Effects::sparkle(), Effects::star()}, at->first, expeditionVec(at->second), 8,
                               {-30, 30}, {0, 40}, 1.2, 0, 0.05);
        } else if (const auto* e = event.as<ExpeditionEvent::ChestTaken>()) {
            if (const auto at = topOf(e->by))
                overlay_.burst({Effects::sparkle(), Effects::smallStar()}, at->first, expeditionVec(at->second), 5,
                               {-20, 20}, {10, 40}, 0.8);
            overlay_.showBubble("Got it!", e->by, 1.8);
        } else if (const auto* e = event.as<ExpeditionEvent::ChestOpened>()) {
            if (const auto at = topOf(e->by))
                overlay_.burst({AdventureArt::gem(artGem(e->gem)), Effects::sparkle(), Effects::star()}, at->first,
                               expeditionVec(at->second), 12, {-50, 50}, {10, 80}, 1.6, 0, 0.04);
            overlay_.showBubble(gemLine(e->gem), e->by, 3.5);
        } else if (const auto* e = event.as<ExpeditionEvent::Summit>()) {
            if (const auto at = topOf(e->by))
                overlay_.burst({Effects::star(), Effects::sparkle(), Effects::smallStar()}, at->first,
                               expeditionVec(at->second), 14, {-60, 60}, {10, 90}, 1.6, 0, 0.04);
            overlay_.showBubble(pickLine(summitLines), e->by, 3.5);
        } else if (const auto* e = event.as<ExpeditionEvent::ZipMade>()) {
            const auto lines = world_.allZiplines();
            const auto zip = std::find_if(lines.begin(), lines.end(), [&](const Zipline& z) { return z.id == e->zipline; });
            if (zip == lines.end())
                continue;
            if (const auto at = local(zip->top))
                overlay_.burst({Effects::sparkle()}, at->first, expeditionVec(at->second), 3, {-10, 10}, {-4, 10}, 0.4);
        } else if (const auto* e = event.as<ExpeditionEvent::Zipped>()) {
            overlay_.showBubble("Wheee!", e->by, 1.4);
        }
        // Finished legs, dropped chests, lost flags and lost zip lines show in the props pass.
    }
}

// ---- Route lines ----

stage::Path SpectacleFX::routePath(const Expedition& expedition, Vec2 bodyCentre, Vec2 origin)
{
    const auto at = [&](double x, double y) { return stage::Point{x - origin.x, y - origin.y}; };
    stage::Path path;
    path.moveTo(at(bodyCentre.x, bodyCentre.y));
    for (const Leg& leg : expedition.legs) {
        const double tx = std::min(std::max(leg.actX, leg.from.minX), leg.from.maxX);
        const Vec2 t{tx, leg.from.y + 24};
        double l = leg.actX;
        if (leg.method != LegMethod::walk && leg.method != LegMethod::drop)
            l = (leg.from.minX + leg.from.maxX) / 2 > (leg.to.minX + leg.to.maxX) / 2 ? leg.to.maxX - 30
                                                                                      : leg.to.minX + 30;
        l = std::min(std::max(l, leg.to.minX + 10), leg.to.maxX - 10);
        const Vec2 p{l, leg.to.y + 24};
        path.lineTo(at(t.x, t.y));
        switch (leg.method) {
        case LegMethod::walk:
        case LegMethod::climb:
        case LegMethod::bridge:
            path.lineTo(at(p.x, p.y));
            break;
        case LegMethod::drop:
        case LegMethod::glide:
        case LegMethod::zip:
            path.quadTo(at((t.x + l) / 2, std::max(t.y, p.y) + 20), at(p.x, p.y));
            break;
        case LegMethod::jump:
        case LegMethod::grapple:
            path.quadTo(at((t.x + l) / 2, std::max(t.y, p.y) + std::max((p.y - t.y) * 0.5 + 40, 60.0)),
                        at(p.x, p.y));
            break;
        }
    }
    return path;
}

void SpectacleFX::showRoute(std::int64_t id)
{
    const auto c = creature(id);
    if (!c || !c->expedition || c->expedition->legs.empty())
        return;
    const Vec2 centre{c->pos.x, c->pos.y + 0.5 * expeditionTall(*c)};
    const auto at = local(centre);
    if (!at)
        return;
    // Every point is in the body centre's screen: a route onto another screen
    // runs off this one toward where it really goes.
    const Rect f = overlay_.screenRefs()[at->first].frame;
    auto [entry, made] = t_.routeLayers.try_emplace(id);
    auto& route = entry->second;
    if (made) {
        route.line = stage::Layer::make(stage::LayerKind::shape);
        route.line->setName(layerName("routeLayers", id));
        route.line->setFillColor(stage::Color::clear());
        route.line->setLineWidth(2.5);
        stage::ShapeStyle style;
        style.lineCap = stage::LineCap::round;
        style.lineJoin = stage::LineJoin::round;
        style.dashPattern = {1, 9};
        route.line->setShapeStyle(style);
        route.line->setZPosition(25);
        // The dots crawl along the path, a dot's gap in 0.6 s: at the slow
        // pace each frame steps them a point or so, which reads as the same
        // crawl as the display's full rate at a fifth of the paints.
        auto flow = stage::Animation::basic("lineDashPhase", stage::Value{0.0}, stage::Value{-10.0}, 0.6);
        flow.repeatCount = std::numeric_limits<double>::infinity();
        flow.frameRate = stage::slowFrameRate;
        animate(route.line, "flow", std::move(flow));
    }
    // No shadow: under a line of dots 2.5 px thick a blur shows as little
    // more than a dark rim, and it would be blurred anew for every step of
    // the dots.
    route.line->setStrokeColor({1.0, 0.93, 0.6, 0.95});
    route.line->setPath(routePath(*c->expedition, centre, {f.minX(), f.minY()}));
    route.line->setOpacity(1);
    attach(route.line, at->first);
    route.until = now_() + 4.5;
}

void SpectacleFX::renderRoutes()
{
    const double now = now_();
    for (auto it = t_.routeLayers.begin(); it != t_.routeLayers.end();) {
        const double remaining = it->second.until - now;
        if (remaining <= 0) {
            it->second.line->removeFromSuperlayer();
            it = t_.routeLayers.erase(it);
            continue;
        }
        it->second.line->setOpacity(std::min(remaining / 1.2, 1.0));
        ++it;
    }
}

// ---- Expedition props ----

void SpectacleFX::renderExpeditions()
{
    const double t = now_();
    const auto& screens = overlay_.screenRefs();

    std::set<std::int64_t> zipsSeen;
    for (const Zipline& zip : world_.allZiplines()) {
        zipsSeen.insert(zip.id);
        if (screens.empty())
            continue;
        const std::size_t topScreen = overlay_.screenIndex(zip.top);
        const std::size_t bottomScreen = overlay_.screenIndex(zip.bottom);
        const Rect& tf = screens[topScreen].frame;
        const Rect& bf = screens[bottomScreen].frame;
        // The line hangs on the top's screen and runs off it toward a bottom
        // on another; each post stands on its own end's screen.
        const stage::Point top{zip.top.x - tf.minX(), zip.top.y - tf.minY()};
        const stage::Point bottom{zip.bottom.x - tf.minX(), zip.bottom.y - tf.minY()};
        const stage::Point bottomPost{zip.bottom.x - bf.minX(), zip.bottom.y - bf.minY()};
        auto [entry, made] = t_.zipLayers.try_emplace(zip.id);
        auto& drawn = entry->second;
        if (made) {
            drawn.line = stage::Layer::make(stage::LayerKind::shape);
            drawn.line->setName(layerName("zipLayers", zip.id, "line"));
            drawn.line->setStrokeColor({0.3, 0.55, 0.24, 1});
            drawn.line->setFillColor(stage::Color::clear());
            drawn.line->setLineWidth(2.5);
            stage::ShapeStyle style;
            style.dashPattern = {7, 1.5};
            drawn.line->setShapeStyle(style);
            drawn.line->setZPosition(-0.35);
            for (auto* post : {&drawn.top, &drawn.bottom}) {
                *post = tableLayer(layerName("zipLayers", zip.id, post == &drawn.top ? "top" : "bottom"), {0.5, 0},
                                   -0.34);
                (*post)->setContents(TerrainArt::zipPost());
                (*post)->setBounds({0, 0, 15, 30});
                popIn(*post);
            }
        }
        attach(drawn.line, topScreen);
        attach(drawn.top, topScreen);
        attach(drawn.bottom, bottomScreen);
        stage::Path path;
        path.moveTo({top.x, top.y + 2})
            .quadTo({(top.x + bottom.x) / 2, (top.y + bottom.y) / 2 - 9}, {bottom.x, bottom.y + 2});
        drawn.line->setPath(std::move(path));
        drawn.top->setPosition({std::round(top.x), std::round(top.y - 44)});
        drawn.bottom->setPosition({std::round(bottomPost.x), std::round(bottomPost.y - 44)});
    }
    dropUnseen(t_.zipLayers, zipsSeen, [](SpectacleTables::Zip& z) {
        z.line->removeFromSuperlayer();
        z.top->removeFromSuperlayer();
        z.bottom->removeFromSuperlayer();
    });

    std::set<std::int64_t> pulleysSeen, stacksSeen, signsSeen;
    for (const auto& c : world_.creatures) {
        if (c->zip && c->activity == Activity::float_) {
            if (const auto at = local({c->pos.x, c->pos.y + 44})) {
                pulleysSeen.insert(c->id);
                auto& pulley = t_.pulleyLayers[c->id];
                if (!pulley) {
                    pulley = tableLayer(layerName("pulleyLayers", c->id), {0.5, 1}, 1.2);
                    pulley->setContents(TerrainArt::pulley());
                    pulley->setBounds({0, 0, 21, 27});
                }
                attach(pulley, at->first);
                pulley->setPosition({std::round(at->second.x), std::round(at->second.y + 4)});
            }
        }
        if (c->blocksInHand > 0) {
            if (const auto at = local({c->pos.x + 2 * c->facing, c->pos.y + c->species.headTop - 2})) {
                stacksSeen.insert(c->id);
                auto [entry, made] = t_.stackLayers.try_emplace(c->id);
                auto& stack = entry->second;
                if (made) {
                    stack.layer = tableLayer(layerName("stackLayers", c->id), {0.5, 0}, 1.1);
                    popIn(stack.layer);
                }
                attach(stack.layer, at->first);
                if (const auto image = repaint(stack.picture, &TerrainArt::blockStack, c->blocksInHand))
                    show(stack.layer, *image, 3);
                stack.layer->setPosition(expeditionRounded(at->second));
            }
        }
    }
    for (const auto& c : world_.creatures) {
        if (!c->sign)
            continue;
        const auto at = local({c->pos.x, c->pos.y + c->species.headTop - 4});
        if (!at)
            continue;
        signsSeen.insert(c->id);
        auto [entry, made] = t_.signLayers.try_emplace(c->id);
        auto& sign = entry->second;
        if (made) {
            sign.layer = tableLayer(layerName("signLayers", c->id), {0.5, 0}, 1.1);
            popIn(sign.layer);
        }
        if (const auto image =
                repaint(sign.picture, &SignArt::image, static_cast<SignArt::Sign>(static_cast<std::uint8_t>(*c->sign))))
            show(sign.layer, *image, 3);
        attach(sign.layer, at->first);
        // Every sign bobs 2 pt with its own phase.
        const double bob = 2 * std::sin(3 * t + static_cast<double>(c->id));
        sign.layer->setPosition({std::round(at->second.x), std::round(at->second.y + bob)});
    }
    dropUnseen(t_.signLayers, signsSeen, [this](SpectacleTables::Pictured& s) { fade(s.layer, 0, true); });
    dropUnseen(t_.pulleyLayers, pulleysSeen, [](LayerRef& l) { l->removeFromSuperlayer(); });
    dropUnseen(t_.stackLayers, stacksSeen, [this](SpectacleTables::Pictured& s) { fade(s.layer, 0, true); });

    const double chestBob = 2 * std::sin(5 * t);
    std::set<std::int64_t> chestsSeen;
    for (const Chest& chest : world_.chests) {
        chestsSeen.insert(chest.id);
        const auto at = local(chest.pos);
        if (!at)
            continue;
        auto [entry, made] = t_.chestLayers.try_emplace(chest.id);
        auto& drawn = entry->second;
        if (made) {
            drawn.layer = tableLayer(layerName("chestLayers", chest.id), {0.5, 0}, -0.2);
            popIn(drawn.layer);
        }
        attach(drawn.layer, at->first);
        const bool carried = chest.carriedBy.has_value();
        if (const auto image = repaint(drawn.picture, &TerrainArt::chest, false, chest.golden)) {
            show(drawn.layer, *image, 3);
            if (chest.golden)
                drawn.layer->setShadow({1.0, 0.85, 0.4, 1}, 0.8, 8, {0, 0});
        }
        // Carried, it rides in front of the creatures; lying, behind them.
        if (const double z = carried ? 1.15 : -0.2; drawn.layer->zPosition() != z)
            drawn.layer->setZPosition(z);
        drawn.layer->setPosition(
            {std::round(at->second.x), std::round(at->second.y + (carried ? chestBob : 0.0))});
    }
    dropUnseen(t_.chestLayers, chestsSeen, [](SpectacleTables::Pictured& k) { k.layer->removeFromSuperlayer(); });

    std::set<std::int64_t> flagsSeen;
    for (const Flag& flag : world_.flags) {
        flagsSeen.insert(flag.id);
        const auto at = local(flag.pos);
        if (!at)
            continue;
        auto& layer = t_.flagLayers[flag.id];
        if (!layer) {
            layer = tableLayer(layerName("flagLayers", flag.id), {0.15, 0}, -0.25);
            show(layer, TerrainArt::summitFlag(OwnerArt::color(flag.owner)), 3);
            auto wave = stage::Animation::basic("transform.rotation.z", stage::Value{-0.05}, stage::Value{0.05}, 0.9);
            wave.autoreverses = true;
            wave.repeatCount = std::numeric_limits<double>::infinity();
            wave.frameRate = stage::slowFrameRate;
            animate(layer, "wave", std::move(wave));
            popIn(layer);
        }
        attach(layer, at->first);
        layer->setPosition(expeditionRounded(at->second));
    }
    dropUnseen(t_.flagLayers, flagsSeen, [this](LayerRef& l) { fade(l, 0, true); });
}

// ---- Team efforts ----

void SpectacleFX::handle(const std::vector<TeamEvent>& events)
{
    static constexpr std::array<const char*, 3> askLines{"Give me a boost?", "Little help?", "Lift me up?"};
    static constexpr std::array<const char*, 3> answerLines{"On it!", "I got you.", "Hop on!"};
    static constexpr std::array<const char*, 3> thanksLines{"Thanks!", "Made it! Thank you!", "Teamwork!"};
    static constexpr std::array<const char*, 4> photoLines{"Cheese!", "Get my good side!", "\U0001F4F8 \u270C\uFE0F",
                                                           "Ready!"};
    static constexpr std::array<const char*, 3> danceLines{"\u266A I love this one!", "\u266B \u266A",
                                                           "Dance break! \u266A"};
    static constexpr std::array<const char*, 3> bedtimeLines{"It's getting late\u2026 \U0001F319", "Bedtime soon? \U0001F319",
                                                             "We're sleepy\u2026 are you? \U0001F319"};
    static constexpr std::array<const char*, 3> hungryLines{"Snack time? \U0001F353 (right-click me)",
                                                            "Got a berry? \U0001F353", "Tummy's rumbling\u2026 \U0001F353"};
    static constexpr std::array<const char*, 3> waitingLines{"I'll keep your plant safe till you're back \U0001F331",
                                                             "Waiting for you\u2026 \U0001F331",
                                                             "Your seedling misses you \U0001F331"};
    static constexpr std::array<const char*, 3> fedLines{"Yum! Thank you! \U0001F353", "Mmm, berries!",
                                                         "So good! \U0001F49A"};
    static constexpr std::array<const char*, 2> backLines{"Welcome back! Let's grow \U0001F331", "There you are! \U0001F331"};

    const auto at = [this](std::int64_t id, double fraction) -> std::optional<std::pair<std::size_t, stage::Point>> {
        const auto c = creature(id);
        if (!c)
            return std::nullopt;
        return local({c->pos.x, c->pos.y + expeditionTall(*c) * fraction});
    };
    const auto signLine = [&](HeldSign sign) -> std::string {
        switch (sign) {
        case HeldSign::battery: return "Battery's getting low! \U0001F50B";
        case HeldSign::noSignal: return "No internet\u2026 \U0001F4E1";
        case HeldSign::meeting:
            if (const auto& title = overlay_.meetingTitle())
                return *title + " in 5 min! \u23F0";
            return "Meeting in 5 min! \u23F0";
        case HeldSign::bedtime: return pickLine(bedtimeLines);
        case HeldSign::hungry: return pickLine(hungryLines);
        case HeldSign::waiting: return pickLine(waitingLines);
        }
        return {};
    };
    const auto reliefLine = [&](HeldSign sign) -> std::string {
        switch (sign) {
        case HeldSign::battery: return "Ahh, power! \u26A1";
        case HeldSign::noSignal: return "We're back online!";
        case HeldSign::meeting:
        case HeldSign::bedtime: return "Okay!";
        case HeldSign::hungry: return pickLine(fedLines);
        case HeldSign::waiting: return pickLine(backLines);
        }
        return {};
    };

    for (const TeamEvent& event : events) {
        if (const auto* e = event.as<TeamEvent::BoostStarted>()) {
            overlay_.showBubble(pickLine(askLines), e->climber, 2.2);
            // The helper answers a moment later, even when the boost has failed by then.
            const std::string answer = pickLine(answerLines);
            const std::int64_t helper = e->helper;
            later(1.2, [this, answer, helper] { overlay_.showBubble(answer, helper, 2.0); });
        } else if (const auto* e = event.as<TeamEvent::Heave>()) {
            overlay_.showBubble("Hup!", e->helper, 1.2);
            if (const auto p = at(e->climber, 0.2))
                overlay_.burst({Effects::dust(), Effects::smallStar()}, p->first, expeditionVec(p->second), 6,
                               {-24, 24}, {-6, 20}, 0.6);
        } else if (const auto* e = event.as<TeamEvent::BoostDone>()) {
            if (const auto p = at(e->climber, 1.0))
                overlay_.burst({Effects::heart(), Effects::sparkle()}, p->first, expeditionVec(p->second), 5,
                               {-20, 20}, {10, 40}, 1.0);
            overlay_.showBubble(pickLine(thanksLines), e->climber, 2.2);
        } else if (const auto* e = event.as<TeamEvent::Posed>()) {
            if (e->ids.empty())
                continue;
            for (const std::int64_t id : e->ids)
                if (const auto p = at(id, 1.1))
                    overlay_.burst({Effects::sparkle(), Effects::smallStar()}, p->first, expeditionVec(p->second), 3,
                                   {-20, 20}, {4, 24}, 0.7);
            const auto pick = std::min<std::size_t>(static_cast<std::size_t>(uniform(0, static_cast<double>(e->ids.size()))),
                                                    e->ids.size() - 1);
            overlay_.showBubble(pickLine(photoLines), e->ids[pick], 2.2);
        } else if (const auto* e = event.as<TeamEvent::SignUp>()) {
            overlay_.showBubble(signLine(e->sign), e->id, e->sign == HeldSign::meeting ? 4.5 : 3.0);
        } else if (const auto* e = event.as<TeamEvent::SignDown>()) {
            if (!e->cheer)
                continue;
            overlay_.showBubble(reliefLine(e->sign), e->id, 2.4);
            if (const auto p = at(e->id, 1.0))
                overlay_.burst({Effects::sparkle(), Effects::star()}, p->first, expeditionVec(p->second), 6, {-24, 24},
                               {10, 40}, 0.9);
        } else if (const auto* e = event.as<TeamEvent::Danced>()) {
            if (const auto p = at(e->id, 1.1))
                overlay_.burst({Effects::note(), Effects::sparkle()}, p->first, expeditionVec(p->second), 5, {-24, 24},
                               {6, 36}, 1.0);
            overlay_.showBubble(pickLine(danceLines), e->id, 2.0);
        }
    }
}

// ---- Gem finds and the ferry ----

void SpectacleFX::handle(const std::vector<AdventureEvent>& events)
{
    const auto digPoint = [this](std::int64_t id) -> std::optional<std::pair<std::size_t, stage::Point>> {
        const auto c = creature(id);
        if (!c)
            return std::nullopt;
        return local({c->pos.x, c->pos.y + expeditionTall(*c) + 6});
    };
    for (const AdventureEvent& event : events) {
        if (const auto* e = event.as<AdventureEvent::GemFound>()) {
            const auto p = digPoint(e->by);
            if (!p)
                continue;
            // The gem floats straight up among sparkles.
            overlay_.burst({AdventureArt::gem(artGem(e->kind))}, p->first, expeditionVec(p->second), 1, {0, 0},
                           {30, 40}, 1.8);
            overlay_.burst({Effects::sparkle(), Effects::smallStar()}, p->first, expeditionVec(p->second),
                           e->kind == GemKind::starstone ? 10 : 4, {-24, 24}, {0, 40}, 0.9);
        } else if (const auto* e = event.as<AdventureEvent::Pebble>()) {
            if (const auto p = digPoint(e->by))
                overlay_.burst({AdventureArt::pebble()}, p->first, expeditionVec(p->second), 1, {0, 0}, {20, 26}, 1.2);
        }
    }
}

void SpectacleFX::renderFerry()
{
    const auto at = world_.ferry ? local(world_.ferry->pos) : std::nullopt;
    if (!at) {
        if (t_.ferryLayer)
            fade(t_.ferryLayer, 0, true);
        t_.ferryLayer = nullptr;
        return;
    }
    if (!t_.ferryLayer) {
        t_.ferryLayer = tableLayer("fx.ferry", {0.5, 0}, 12);
        t_.ferryLayer->setBounds({0, 0, 132, 102});
        ferryFrameShown_ = -1;
        popIn(t_.ferryLayer);
    }
    attach(t_.ferryLayer, at->first);
    // The two boat frames are painted once; the layer changes picture only
    // when the frame does, ten times a second.
    const std::int64_t frame = static_cast<std::int64_t>(std::trunc(now_() * 10)) % 2;
    if (frame != ferryFrameShown_) {
        auto& image = ferryFrames_[static_cast<std::size_t>(frame)];
        if (!image)
            image = AdventureArt::ferry(frame);
        t_.ferryLayer->setContents(image);
        ferryFrameShown_ = frame;
    }
    t_.ferryLayer->setPosition({std::round(at->second.x), std::round(at->second.y + 26 - 27)});
    t_.ferryLayer->setTransform(world_.ferry->facing < 0 ? stage::Transform::scale(-1, 1) : stage::Transform{});
}
