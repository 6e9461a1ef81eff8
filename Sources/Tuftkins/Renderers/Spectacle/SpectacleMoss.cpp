// The moss garden: carpets growing in from both ends of every window top,
// vines on the screen edges and strands hanging beside windows, moss bridges,
// pads woven on edge vines, planted patches, the sprouts in them and the moss
// on the screen floors; strands and sprouts sway when a window is dragged.
// And the one-shot feedback of the moss and sprout events.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "MossArt.h"
#include "Overlay/OverlayStage.h"
#include "PropArt.h"
#include "SproutArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

namespace {

std::int64_t mossFloor(double v)
{
    return static_cast<std::int64_t>(std::floor(v));
}

double mossClamped(double v, double lo, double hi)
{
    return std::min(hi, std::max(v, lo));
}

// A growing value in the steps a carpet shows: it is painted anew when a step
// is crossed, not on every change.
double mossStep(double v, int stepsPerUnit)
{
    return std::floor(v * stepsPerUnit) / stepsPerUnit;
}

// The length of a window-top carpet, in art pixels, from the top's width and
// how far the moss has spread.
int mossCarpetLength(double width, double spread)
{
    return std::max<int>(4, static_cast<int>(4 * mossFloor(width * 0.5 * std::max(0.12, spread) / 12)));
}

int mossFloorLength(Span span)
{
    return std::max(8, static_cast<int>(4 * mossFloor(span.width() / 12)));
}

SproutArt::Kind mossSproutArtKind(MossSprout::Kind kind)
{
    switch (kind) {
    case MossSprout::Kind::daisy: return SproutArt::Kind::daisy;
    case MossSprout::Kind::mushroom: return SproutArt::Kind::mushroom;
    case MossSprout::Kind::berries: return SproutArt::Kind::berries;
    case MossSprout::Kind::dandelion: return SproutArt::Kind::dandelion;
    case MossSprout::Kind::friendBloom: return SproutArt::Kind::friendBloom;
    }
    return SproutArt::Kind::daisy;
}

double mossCreatureHeight(const Creature& c)
{
    return static_cast<double>(c.species.frameHeight) * c.species.scale;
}

}  // namespace

std::uint64_t SpectacleFX::mossKeyHash(std::string_view key)
{
    // Unicode scalars of the UTF-8 text; a stray byte counts as itself.
    std::uint64_t h = 7;
    for (std::size_t i = 0; i < key.size();) {
        const auto lead = static_cast<unsigned char>(key[i]);
        std::uint32_t scalar = lead;
        std::size_t extra = 0;
        if (lead >= 0xF0)
            scalar = lead & 0x07, extra = 3;
        else if (lead >= 0xE0)
            scalar = lead & 0x0F, extra = 2;
        else if (lead >= 0xC0)
            scalar = lead & 0x1F, extra = 1;
        if (i + extra >= key.size())
            extra = 0, scalar = lead;
        for (std::size_t k = 1; k <= extra; ++k)
            scalar = (scalar << 6) | (static_cast<unsigned char>(key[i + k]) & 0x3F);
        h = (31 * h + scalar) % 65536;
        i += 1 + extra;
    }
    return h;
}

template <class Paint, class... Args>
void SpectacleFX::placeMoss(MossPass& pass, const std::string& key, std::size_t si, stage::Point at,
                            stage::Point anchor, bool flip, double rotate, Paint paint, const Args&... args)
{
    pass.placed.insert(key);
    auto found = t_.mossLayers.find(key);
    if (found == t_.mossLayers.end()) {
        auto layer = pixelLayer();
        layer->setName(layerName("mossLayers", key));
        layer->setZPosition(1.3);
        animate(layer, "grow", stage::Animation::basic("opacity", stage::Value{0.0}, stage::Value{1.0}, 1.2));
        found = t_.mossLayers.emplace(key, SpectacleTables::Pictured{std::move(layer), {}}).first;
    }
    SpectacleTables::Pictured& entry = found->second;
    const LayerRef& layer = entry.layer;
    attach(layer, si);
    if (const auto image = repaint(entry.picture, paint, args...)) {
        layer->setContents(*image);
        layer->setBounds({0, 0, 3.0 * (*image)->width(), 3.0 * (*image)->height()});
    }
    if (layer->anchorPoint() != anchor)
        layer->setAnchorPoint(anchor);
    stage::Transform transform = stage::Transform::scale(flip ? -1 : 1, 1);
    if (rotate != 0)
        transform = transform * stage::Transform::rotation(rotate);
    if (layer->transform() != transform)
        layer->setTransform(transform);
    const stage::Point position{std::round(at.x), std::round(at.y)};
    if (layer->position() != position)
        layer->setPosition(position);
}

void SpectacleFX::renderMoss()
{
    const double now = now_();
    const double dt = std::clamp(now - t_.lastMoss, 0.001, 0.1);
    t_.lastMoss = now;
    const double k = std::min(9 * dt, 1.0);

    // Window motion since the last pass, and the sway it gives strands and
    // sprouts. The list is kept from pass to pass (in window id order, as
    // the world holds them) so that a quiet frame allocates nothing for it.
    std::vector<std::pair<std::int64_t, Vec2>>& motion = mossMotion_;
    motion.clear();
    for (const auto& [id, rect] : world_.windows) {
        const Vec2 corner{rect.x, rect.y + rect.h};
        double movedX = 0;
        if (const auto prev = t_.windowPrev.find(id); prev != t_.windowPrev.end()) {
            motion.emplace_back(id, Vec2{corner.x - prev->second.x, corner.y - prev->second.y});
            movedX = motion.back().second.x;
            prev->second = corner;
        } else {
            t_.windowPrev.emplace(id, corner);
        }
        const double target = mossClamped(movedX / dt * -0.0006, -0.45, 0.45);
        double& sway = t_.windowSway[id];
        sway += (target - sway) * k;
        // The last thousandth of a radian eases on for ever, turning the
        // strands by less than a pixel on every pass: settle it at once, so
        // a still window repaints nothing.
        if (std::abs(target - sway) < 0.001)
            sway = target;
    }
    // Both hold every window the world has now: only a larger one holds a window that has gone.
    if (t_.windowPrev.size() > world_.windows.size())
        std::erase_if(t_.windowPrev, [&](const auto& e) { return !world_.windows.contains(e.first); });
    if (t_.windowSway.size() > world_.windows.size())
        std::erase_if(t_.windowSway, [&](const auto& e) { return !world_.windows.contains(e.first); });
    const auto swayOf = [&](std::int64_t window) {
        const auto s = t_.windowSway.find(window);
        return s == t_.windowSway.end() ? 0.0 : s->second;
    };

    const double m = world_.mossMinutes;
    const bool night = world_.isNight;
    const bool winter = world_.month == 12 || world_.month == 1 || world_.month == 2;
    const bool dry = world_.mossCare < 0.35;
    const auto carpet = &MossArt::carpet;
    const double cover = mossClamped((m - 10) / 110, 0, 1);
    const double spread = mossClamped((m - 10) / 55, 0, 1);
    // Thicker with every hour of moss.
    const double edgeDensity = mossClamped(std::round(m / 60) / 5, 0.1, 1);
    const double f = mossClamped((m - 15) / 200, 0.35, 1);
    const double floorStep = std::max(0.35, mossStep(f, 4));

    struct PatchPlace {
        std::size_t si;
        stage::Point at;
        int length;
        double density;
    };
    const auto patchPlace = [&](const MossPatch& T) -> std::optional<PatchPlace> {
        const auto bed = world_.bed(T.windowID);
        if (!bed)
            return std::nullopt;
        const double x = bed->minX + T.offset;
        const auto S = world_.bedSurface(T.windowID, x);
        if (!S)
            return std::nullopt;
        const double w = T.width();
        const double x0 = mossClamped(x - w / 2, S->minX, S->maxX - 10);
        const int length = std::max(6, static_cast<int>(3 * mossFloor(std::min(w, S->maxX - x0) / 9)));
        const auto at = local({x0, S->y});
        if (!at)
            return std::nullopt;
        // Thicker as the patch grows and the tests go well, in quarters of each.
        const double mood = std::max(0.0, mossStep(world_.testMood, 4));
        const double density = std::min(1.0, 0.3 + 0.7 * mossStep(T.size, 4) + 0.3 * mood);
        return PatchPlace{at->first, {std::round(at->second.x), std::round(at->second.y - 9)}, length, density};
    };

    struct Place {
        std::size_t si;
        stage::Point at;
    };
    const auto vineLength = [](const MossVine& V) {
        const int length = static_cast<int>(4 * mossFloor((V.top - V.bottom) / 12));
        return length < 7 ? 6 : length;
    };
    // A strand hangs from its top, an edge carpet climbs from its bottom.
    const auto vinePlace = [&](const MossVine& V) -> std::optional<Place> {
        std::optional<std::pair<std::size_t, stage::Point>> at;
        if (V.onWindowSide()) {
            at = local({V.x, V.top});
            if (at)
                at->second.y += 4;
        } else {
            at = local({V.x - 6 * V.anchorSide(), V.bottom});
        }
        if (!at)
            return std::nullopt;
        return Place{at->first, {std::round(at->second.x), std::round(at->second.y)}};
    };
    const auto padPlace = [&](const MossPad& D) -> std::optional<Place> {
        const MossVine* V = world_.findVine(D.vine);
        if (!V || V->onWindowSide())
            return std::nullopt;
        const double x = V->anchorSide() < 0 ? V->x - 8 : V->x - 50;
        const auto at = local({x, V->bottom + D.height});
        if (!at)
            return std::nullopt;
        return Place{at->first, {std::round(at->second.x), std::round(at->second.y - 18)}};
    };

    // Placing some thirty sprites is most of a quiet frame's cost, and on
    // most frames nothing they are placed from has moved: the same inputs
    // would place every sprite where it is, with the picture it shows.
    MossSteps& steps = mossNext_;
    steps.screens.clear();
    for (const auto& screen : overlay_.screenRefs())
        steps.screens.emplace_back(screen.root.get(), screen.frame);
    steps.sway.clear();
    for (const auto& [id, sway] : t_.windowSway)
        steps.sway.push_back(sway);
    steps.carpetLengths.clear();
    for (const Surface& s : world_.topEdges)
        if (s.width() >= 40)
            steps.carpetLengths.push_back(mossCarpetLength(s.width(), spread));
    steps.floorLengths.clear();
    for (std::size_t i = 0; i < world_.screens.size(); ++i)
        for (const Span& span : world_.floorMoss(static_cast<std::int64_t>(i)))
            steps.floorLengths.push_back(mossFloorLength(span));
    steps.vines.clear();
    for (const MossVine& V : world_.mossVines)
        if (const auto place = vinePlace(V))
            steps.vines.emplace_back(V.key, V.anchor, place->si, place->at, vineLength(V));
    steps.pads.clear();
    for (const MossPad& D : world_.mossPads)
        if (const auto place = padPlace(D))
            steps.pads.emplace_back(D.id, place->si, place->at);
    steps.patches.clear();
    for (const MossPatch& T : world_.mossPatches)
        if (const auto place = patchPlace(T))
            steps.patches.emplace_back(T.id, place->si, place->at, place->length, place->density);
    steps.sprouts.clear();
    for (const MossSprout& U : world_.sprouts)
        steps.sprouts.emplace_back(U.id, U.kind, U.windowID, U.offset, U.stage(), U.tint);
    steps.carpets = m >= 10;
    steps.bloom = m >= 90;
    steps.night = night;
    steps.winter = winter;
    steps.dry = dry;
    steps.cover = mossStep(cover, 5);
    steps.edgeDensity = edgeDensity;
    steps.floorStep = floorStep;
    if (mossShown_ && mossShown_->steps == steps && mossShown_->windows == world_.windows &&
        mossShown_->topEdges == world_.topEdges && mossShown_->surfaces == world_.surfaces &&
        mossShown_->bridges == world_.mossBridges)
        return;
    mossShown_ = MossInputs{world_.windows, world_.topEdges, world_.surfaces, world_.mossBridges, steps};
    ++mossRebuilds_;
    MossPass pass;

    // Window-top carpets.
    if (m >= 10) {
        std::vector<Surface> tops;
        for (const Surface& s : world_.topEdges)
            if (s.width() >= 40)
                tops.push_back(s);
        std::stable_sort(tops.begin(), tops.end(), [](const Surface& a, const Surface& b) {
            return a.ownerID != b.ownerID ? a.ownerID < b.ownerID : a.minX < b.minX;
        });
        std::map<std::int64_t, int> stretches;
        for (const Surface& S : tops) {
            const std::int64_t W = S.ownerID;
            const int n = stretches[W]++;
            const auto moved = std::find_if(motion.begin(), motion.end(), [W](const auto& m) { return m.first == W; });
            if (moved != motion.end() && moved->second.length() > 9 && cover > 0.15) {
                const auto shed = t_.nextShed.find(W);
                if (now >= (shed == t_.nextShed.end() ? 0.0 : shed->second))
                    if (const auto at = local({S.minX + 10, S.y})) {
                        t_.nextShed[W] = now + 0.35;
                        const double x = moved->second.x > 0 ? at->second.x : at->second.x + S.width() - 20;
                        overlay_.burst({Effects::leaf(), Effects::leaf2()}, at->first, {x, at->second.y}, 2,
                                       {-20, 20}, {-60, -20}, 0.9);
                    }
            }
            const int length = mossCarpetLength(S.width(), spread);
            const std::uint64_t magnitude = W < 0 ? 0 - static_cast<std::uint64_t>(W) : static_cast<std::uint64_t>(W);
            const std::uint64_t base = 31 * magnitude;
            for (const bool right : {false, true}) {
                const auto at = local({right ? S.maxX : S.minX, S.y});
                if (!at)
                    continue;
                placeMoss(pass, "w" + std::to_string(W) + "-" + std::to_string(n) + (right ? "-r" : "-l"), at->first,
                          {at->second.x, at->second.y - 9}, {0, 0}, right, 0, carpet, length, mossStep(cover, 5),
                          base + (right ? 2 : 1), night, dry, winter);
            }
        }
    }

    // Strands beside windows and carpets climbing the screen edges.
    for (const MossVine& V : world_.mossVines) {
        const auto place = vinePlace(V);
        if (!place)
            continue;
        const int length = vineLength(V);
        if (const auto* side = V.anchor.as<MossVine::Anchor::WindowSide>()) {
            const bool bloom = m >= 90;
            placeMoss(pass, "s" + V.key, place->si, place->at, {0.5, 1}, false, swayOf(side->window),
                      &MossArt::strand, length, mossKeyHash(V.key), bloom);
        } else if (const auto* edge = V.anchor.as<MossVine::Anchor::ScreenEdge>()) {
            const std::uint64_t seed = 7 * static_cast<std::uint64_t>(edge->screen) + (edge->side >= 0 ? 2 : 1);
            placeMoss(pass, "v" + V.key, place->si, place->at, {0, 0.5}, false, std::numbers::pi / 2, carpet, length,
                      edgeDensity, seed, night, dry, winter);
        }
    }

    for (const MossBridge& B : world_.mossBridges) {
        int length = static_cast<int>(mossFloor((B.maxX - B.minX) / 3));
        if (length < 9)
            length = 8;
        const auto at = local({B.minX, B.y});
        if (!at)
            continue;
        placeMoss(pass, "br" + B.key, at->first, {at->second.x, at->second.y - 9}, {0, 0}, false, 0, &MossArt::bridge,
                  length, mossKeyHash(B.key), night);
    }

    for (const MossPad& D : world_.mossPads) {
        if (const auto place = padPlace(D))
            placeMoss(pass, "pad" + std::to_string(D.id), place->si, place->at, {0, 0}, false, 0, &MossArt::pad,
                      static_cast<std::uint64_t>(D.id), night);
    }

    for (const MossPatch& T : world_.mossPatches) {
        const auto place = patchPlace(T);
        if (!place)
            continue;
        placeMoss(pass, "p" + std::to_string(T.id), place->si, place->at, {0, 0}, false, 0, carpet, place->length,
                  place->density, static_cast<std::uint64_t>(T.id) * 977, night, dry, winter);
    }

    for (const MossSprout& U : world_.sprouts) {
        const auto bed = world_.bed(U.windowID);
        if (!bed)
            continue;
        const double x = bed->minX + U.offset;
        const auto S = world_.bedSurface(U.windowID, x);
        if (!S)
            continue;
        const auto at = local({x, S->y});
        if (!at)
            continue;
        placeMoss(pass, "s" + std::to_string(U.id), at->first, {std::round(at->second.x), at->second.y - 3},
                  {0.5, 0}, false, 0.5 * swayOf(U.windowID), &SproutArt::image, mossSproutArtKind(U.kind),
                  static_cast<int>(U.stage()), night, U.tint);
    }

    // Floor moss grows in from both corners of every screen.
    for (std::size_t i = 0; i < world_.screens.size(); ++i) {
        const auto spans = world_.floorMoss(static_cast<std::int64_t>(i));
        for (std::size_t j = 0; j < spans.size(); ++j) {
            const auto [lo, hi] = std::pair{spans[j].lo, spans[j].hi};
            const int length = mossFloorLength(spans[j]);
            const double x = j == 0 ? lo : hi - 3.0 * length;
            const auto at = local({x, world_.screens[i].minY()});
            if (!at)
                continue;
            placeMoss(pass, "floor" + std::to_string(i) + "-" + std::to_string(j), at->first,
                      {at->second.x, at->second.y - 9}, {0, 0}, false, 0, carpet, length,
                      floorStep, static_cast<std::uint64_t>(2 * i + j + 60), night, dry, winter);
        }
    }

    dropUnseen(t_.mossLayers, pass.placed, [this](const SpectacleTables::Pictured& entry) { fade(entry.layer, 0, true); });
}

// ---- Moss events ----

void SpectacleFX::handle(const std::vector<MossEvent>& events)
{
    static const std::array<const char*, 3> plantedLines{"A little moss here\u2026", "Grow, little tuft!",
                                                         "Planting!"};
    static const std::array<const char*, 3> padLines{"Woven it!", "A platform!", "Comfy."};
    static const std::array<const char*, 3> prunedLines{"Snip!", "There, tidy.", "Not too long now."};
    static const std::array<const char*, 2> slidingLines{"Wheee!", "Weee!"};

    const auto burstAt = [this](Vec2 p, std::vector<std::shared_ptr<const Image>> images, int count,
                                OverlayStage::Spread dx, OverlayStage::Spread dy, double duration,
                                double stagger = 0) {
        if (const auto at = local(p))
            overlay_.burst(images, at->first, {at->second.x, at->second.y}, count, dx, dy, duration, 0, stagger);
    };
    const auto watering = [&](Vec2 p, double canDY) {
        burstAt({p.x + 10, p.y + canDY}, {PropArt::wateringCan()}, 1, {0, 0}, {0, 4}, 1.4);
    };
    const auto patchPoint = [this](std::int64_t id) -> std::optional<Vec2> {
        const auto patch = std::find_if(world_.mossPatches.begin(), world_.mossPatches.end(),
                                        [id](const MossPatch& p) { return p.id == id; });
        if (patch == world_.mossPatches.end())
            return std::nullopt;
        const auto bed = world_.bed(patch->windowID);
        if (!bed)
            return std::nullopt;
        return Vec2{bed->minX + patch->offset, bed->y};
    };

    for (const MossEvent& event : events) {
        if (const auto* e = event.as<MossEvent::Planted>()) {
            if (const auto p = patchPoint(e->patch))
                burstAt(*p, {Effects::leaf(), Effects::sparkle()}, 6, {-24, 24}, {0, 24}, 0.8);
            overlay_.showBubble(pickLine(plantedLines), e->by, 1.8);
        } else if (const auto* e = event.as<MossEvent::Tended>()) {
            if (auto p = patchPoint(e->patch)) {
                p->y += 30;
                watering(*p, 10);
                burstAt(*p, {Effects::rain()}, 8, {-14, 14}, {-30, -10}, 0.6, 0.1);
            }
        } else if (const auto* e = event.as<MossEvent::PadBuilt>()) {
            const auto pad = std::find_if(world_.mossPads.begin(), world_.mossPads.end(),
                                          [e](const MossPad& p) { return p.id == e->pad; });
            if (pad != world_.mossPads.end())
                if (const MossVine* vine = world_.findVine(pad->vine))
                    burstAt({vine->x, vine->bottom + pad->height}, {Effects::leaf(), Effects::leaf2(), Effects::sparkle()},
                            10, {-40, 40}, {-10, 30}, 1.0, 0.03);
            overlay_.showBubble(pickLine(padLines), e->by, 1.8);
        } else if (const auto* e = event.as<MossEvent::PadLost>()) {
            burstAt(e->at, {Effects::leaf(), Effects::dust()}, 6, {-20, 20}, {-60, -10}, 0.8);
        } else if (event.as<MossEvent::Climbing>()) {
            // Climbing shows itself: the creature is on the vine.
        } else if (const auto* e = event.as<MossEvent::Pruned>()) {
            burstAt(e->at, {Effects::leaf(), Effects::leaf2(), Effects::leaf()}, 9, {-24, 24}, {-90, -20}, 1.1, 0.03);
            overlay_.showBubble(pickLine(prunedLines), e->by, 1.6);
        } else if (const auto* e = event.as<MossEvent::Sliding>()) {
            if (const auto c = creature(e->by))
                burstAt({c->pos.x, c->pos.y + mossCreatureHeight(*c)}, {Effects::leaf(), Effects::leaf2()}, 4,
                        {-12, 12}, {-40, 0}, 0.8);
            if (chance(0.5))
                overlay_.showBubble(pickLine(slidingLines), e->by, 1.2);
        } else if (const auto* e = event.as<MossEvent::Trimmed>()) {
            burstAt({e->at.x, e->at.y + 6}, {Effects::leaf(), Effects::leaf2()}, 7, {-30, 30}, {-50, 10}, 0.9, 0.04);
            if (chance(1.0 / 3))
                overlay_.showBubble(pickLine(std::array<const char*, 3>{"Snip snip!", "Tidy.", "Just a trim."}), e->by,
                                    1.6);
        } else if (const auto* e = event.as<MossEvent::Watered>()) {
            const Vec2 p{e->at.x, e->at.y + 30};
            watering(p, 10);
            burstAt(p, {Effects::rain()}, 8, {-14, 14}, {-30, -10}, 0.6, 0.1);
            // Thirsty moss always thanks its waterer; healthy moss now and then.
            if (world_.mossCare < 0.35 || chance(0.25))
                overlay_.showBubble(
                    pickLine(std::array<const char*, 3>{"There you go.", "Drink up, moss!", "So thirsty\u2026"}),
                    e->by, 1.6);
        } else if (const auto* e = event.as<MossEvent::TreeTended>()) {
            const Vec2 p{e->at.x, e->at.y + 28};
            watering(p, 8);
            burstAt(p, {Effects::rain(), Effects::sparkle()}, 8, {-18, 18}, {-30, -6}, 0.7, 0.08);
            burstAt(p, {Effects::leaf()}, 2, {-20, 20}, {-60, -20}, 1.0);
            if (chance(1.0 / 3))
                overlay_.showBubble(
                    pickLine(std::array<const char*, 3>{"Looking good, tree.", "A little water\u2026", "Snip, there."}),
                    e->by, 1.6);
        }
    }
}

// ---- Sprout events ----

void SpectacleFX::handle(const std::vector<SproutEvent>& events)
{
    const auto burstAt = [this](Vec2 p, std::vector<std::shared_ptr<const Image>> images, int count,
                                OverlayStage::Spread dx, OverlayStage::Spread dy, double duration,
                                double stagger = 0) {
        if (const auto at = local(p))
            overlay_.burst(images, at->first, {at->second.x, at->second.y}, count, dx, dy, duration, 0, stagger);
    };
    // A chance drawn after the bursts, then a line drawn after the chance.
    const auto maybeSay = [this](double odds, const std::array<const char*, 3>& lines, std::int64_t by,
                                 double seconds) {
        if (chance(odds))
            overlay_.showBubble(pickLine(lines), by, seconds);
    };

    for (const SproutEvent& event : events) {
        if (const auto* e = event.as<SproutEvent::Sprouted>()) {
            burstAt(e->at, {Effects::leaf(), Effects::sparkle()}, 3, {-10, 10}, {4, 18}, 0.6);
        } else if (const auto* e = event.as<SproutEvent::Watered>()) {
            burstAt({e->at.x, e->at.y + 26}, {Effects::rain()}, 6, {-8, 8}, {-26, -8}, 0.6, 0.1);
        } else if (const auto* e = event.as<SproutEvent::Picked>()) {
            burstAt(e->at, {Effects::leaf(), Effects::sparkle()}, 4, {-14, 14}, {4, 24}, 0.7);
            if (e->kind == MossSprout::Kind::daisy)
                maybeSay(0.5, {"A daisy!", "So pretty.", "For you\u2026"}, e->by, 1.6);
            else
                maybeSay(0.5, {"Ooh, a mushroom!", "Look what I found!", "A good one."}, e->by, 1.6);
        } else if (const auto* e = event.as<SproutEvent::Gave>()) {
            if (const auto to = creature(e->to))
                burstAt({to->pos.x, to->pos.y + mossCreatureHeight(*to)}, {Effects::heart()}, 2, {-10, 10}, {6, 24},
                        1.0, 0.15);
            maybeSay(0.5, {"For you!", "Here!", "I picked this."}, e->from, 1.5);
        } else if (const auto* e = event.as<SproutEvent::Ate>()) {
            burstAt({e->at.x, e->at.y + 20}, {Effects::heart(), Effects::sparkle()}, 2, {-8, 8}, {8, 22}, 0.8);
            maybeSay(0.5, {"Yum!", "Berries!", "Mm, sweet."}, e->by, 1.4);
        } else if (const auto* e = event.as<SproutEvent::SeedsBlown>()) {
            const OverlayStage::Spread dx = e->toward > 0 ? OverlayStage::Spread{60, 220} : OverlayStage::Spread{-220, -60};
            burstAt({e->at.x, e->at.y + 24}, {SproutArt::seed()}, 10, dx, {20, 120}, 2.6, 0.06);
            if (e->by)
                maybeSay(0.5, {"Fwoo!", "Make a wish!", "Fly, little seeds!"}, *e->by, 1.6);
        } else if (const auto* e = event.as<SproutEvent::SeedLanded>()) {
            burstAt({e->at.x, e->at.y + 40}, {SproutArt::seed()}, 1, {-4, 4}, {-40, -30}, 1.0);
            burstAt(e->at, {Effects::leaf(), Effects::sparkle()}, 4, {-14, 14}, {2, 16}, 0.7, 0.8);
        } else if (const auto* e = event.as<SproutEvent::Wilted>()) {
            burstAt(e->at, {Effects::leaf2()}, 3, {-14, 14}, {-20, 6}, 0.8);
        } else if (const auto* e = event.as<SproutEvent::Boxed>()) {
            burstAt(e->at, {Effects::sparkle(), Effects::heart()}, 3, {-10, 10}, {4, 20}, 0.8, 0.1);
            maybeSay(0.5, {"For the window box!", "There. Pretty.", "Home sweet home."}, e->by, 1.6);
        } else if (const auto* e = event.as<SproutEvent::CaughtFirefly>()) {
            burstAt(e->at, {Effects::sparkle()}, 4, {-12, 12}, {4, 26}, 0.9, 0.08);
            maybeSay(1, {"Got one!", "So glowy\u2026", "Off you go, little light."}, e->by, 1.8);
        } else if (const auto* e = event.as<SproutEvent::MissedFirefly>()) {
            maybeSay(1.0 / 3, {"Almost!", "Hee!", "Come back!"}, e->by, 1.2);
        } else if (const auto* e = event.as<SproutEvent::Poofed>()) {
            burstAt({e->from.x, e->from.y + 20}, {Effects::leaf(), Effects::leaf2()}, 5, {-20, 20}, {-10, 20}, 0.6);
            burstAt({e->to.x, e->to.y + 16}, {Effects::sparkle(), Effects::leaf()}, 4, {-14, 14}, {0, 20}, 0.6);
        }
    }
}
