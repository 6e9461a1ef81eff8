// What the moss offers a creature with nothing to do, and the moss
// activities the application can ask for by name.

#include "Moss/Overgrowth.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

void World::mossChoices(Creature& c, const Brain::Add& add)
{
    if (!isFree(c) || !c.groundOwner || inMotion(c.activity) || c.mossTask || clock < nextMossTaskAt)
        return;
    const auto footing = supportingSurface(c);
    if (!footing)
        return;
    const Surface s = *footing;
    const double cx = c.pos.x;
    const auto windowIt = s.ownerID >= 0 ? windows.find(s.ownerID) : windows.end();
    const std::optional<Rect> w =
        windowIt == windows.end() ? std::nullopt : std::optional<Rect>(windowIt->second);
    const bool onWindowTop = s.kind == Surface::Kind::windowTop;
    auto bedX = [&](const MossPatch& p) {
        const auto line = bed(p.windowID);
        return (line ? line->minX : 0) + p.offset;
    };
    auto someoneHolds = [&](auto matches) {
        return std::any_of(creatures.begin(), creatures.end(),
                           [&](const auto& other) { return other->mossTask && matches(other->mossTask->kind); });
    };

    // 1. An untended patch on this window.
    if (s.ownerID >= 0) {
        const MossPatch* nearest = nullptr;
        for (const MossPatch& p : mossPatches) {
            if (p.windowID != s.ownerID || !(p.size < 1) || !(clock - p.lastTended > 60))
                continue;
            if (!nearest || std::abs(bedX(p) - cx) < std::abs(bedX(*nearest) - cx))
                nearest = &p;
        }
        if (nearest && s.supports(bedX(*nearest))) {
            const double x = bedX(*nearest);
            add("tendMoss", 0.8, [this, &c, id = nearest->id, x] { startMossTask(c, MossTask::Kind::Tend{id}, x); });
        }
    }

    // 2. Mowing across a wide window top, to its far end.
    if (mossMinutes >= 30 && onWindowTop && mossCare >= mossThirstyBelow && s.width() >= 140 && w) {
        const double to = cx - s.minX < s.maxX - cx ? s.maxX - 14 : s.minX + 14;
        add("mowMoss", mossMinutes > 150 ? 1.1 : 0.5, [this, &c, owner = s.ownerID, to = to - w->x, cx] {
            startMossTask(c, MossTask::Kind::Mow{owner, to}, cx);
        });
    }

    // 3. A leap up onto a project tree.
    {
        std::vector<Surface> trees;
        for (const Surface& t : surfaces) {
            if (!OwnerRange::bonsaiTree.contains(t.ownerID))
                continue;
            const double middle = (t.minX + t.maxX) / 2;
            if (t.y > s.y + 18 && t.y - s.y < 0.9 * maxJumpHeight * c.species.jumpPower &&
                std::abs(middle - cx) <= 260)
                trees.push_back(t);
        }
        if (!trees.empty()) {
            const Surface t = trees[rng.pick(trees.size())];
            add("tendTree", 0.9, [this, &c, t] {
                c.friendID.reset();
                c.social = SocialMode::none;
                c.animSpeed = 1;
                c.peekX.reset();
                c.mossTask = MossTask{MossTask::Kind::TendTree{t.ownerID}, false, 0, clock};
                c.carrying = "can";
                const double middle = (t.minX + t.maxX) / 2;
                const double dy = t.y - c.pos.y;
                const double h = std::max(dy, 0.0) + 30;
                const double vy = std::sqrt(2 * gravity * h);
                const double flight = (std::sqrt(std::max(vy * vy - 2 * gravity * dy, 0.0)) + vy) / gravity;
                c.pendingLaunch = {(middle - c.pos.x) / flight, vy};
                c.enter(Activity::crouch, 0.16);
            });
        }
    }

    // 4. Moss for a window far away: a widget near enough, or any bare top.
    if (mossMinutes >= 10 && mossCare >= mossThirstyBelow && !compact() && clock >= nextExpeditionAt - 60 && !c.expedition) {
        std::vector<std::int64_t> widgets;
        std::vector<std::int64_t> bare;
        for (const Surface& t : builtSurfaces) {
            if (t.kind != Surface::Kind::windowTop || t.ownerID < 0 || t.ownerID == s.ownerID || t.width() < 100)
                continue;
            const bool planted = std::any_of(mossPatches.begin(), mossPatches.end(),
                                             [&](const MossPatch& p) { return p.windowID == t.ownerID; });
            if (planted)
                continue;
            bare.push_back(t.ownerID);
            if (widgetIDs.contains(t.ownerID) && t.y > s.y - 900)
                widgets.push_back(t.ownerID);
        }
        auto plantFar = [this, &c](std::int64_t window) {
            return [this, &c, window] {
                if (!startExpedition(c, ExpeditionGoal::Plant{window}))
                    nextMossTaskAt = clock + 20;
            };
        };
        if (!widgets.empty())
            add("widgetMoss", 1.3, plantFar(widgets[rng.pick(widgets.size())]));
        else if (!bare.empty())
            add("plantFar", 0.45, plantFar(bare[rng.pick(bare.size())]));
    }

    // 5. Pruning or sliding down the strands of this window.
    if (onWindowTop && w) {
        const double height = w->h;
        for (const MossVine& vine : mossVines) {
            const auto* anchor = vine.anchor.as<MossVine::Anchor::WindowSide>();
            if (vine.key.ends_with('2') || !anchor || anchor->window != s.ownerID || !(std::abs(vine.top - s.y) < 3))
                continue;
            const double stance = vine.x - 14 * anchor->side;
            if (!s.supports(stance))
                continue;
            if (someoneHolds([&](const MossTask::Kind& k) {
                    const auto* prune = k.as<MossTask::Kind::Prune>();
                    return prune && prune->vine == vine.key;
                }))
                continue;
            const double length = vine.length();
            if (length > 0.5 * height)
                add("pruneMoss", (length / height - 0.5) * 6 + 1.2, [this, &c, key = vine.key, stance] {
                    startMossTask(c, MossTask::Kind::Prune{key}, stance);
                });
            if (length > 70 && std::abs(stance - cx) < 300)
                add("slideDown", 0.35, [this, &c, key = vine.key, stance] {
                    startMossTask(c, MossTask::Kind::Slide{key}, stance);
                });
        }
    }

    // 6. Watering.
    if (onWindowTop && w && (mossMinutes >= 10 || mossCare < 0.6 || c.hasRainwater)) {
        const double u = rng.range(20, 90);
        const double x = clamped(cx + c.facing * u, s.minX + 16, s.maxX - 16);
        const double weight = (1 - mossCare) * (mossCare < mossThirstyBelow ? 9 : 4) + 0.4 + (c.hasRainwater ? 12 : 0);
        add("waterMoss", weight, [this, &c, owner = s.ownerID, offset = x - w->x, x] {
            startMossTask(c, MossTask::Kind::Water{owner, offset}, x);
        });
    }

    // 7. Trimming an overgrown top.
    if (onWindowTop && mossMinutes > 170 && w) {
        const double x = clamped(cx < (s.minX + s.maxX) / 2 ? s.minX + 26 : s.maxX - 26, s.minX + 10, s.maxX - 10);
        add("trimMoss", (mossMinutes - 170) / 120 + 0.35, [this, &c, owner = s.ownerID, offset = x - w->x, x] {
            startMossTask(c, MossTask::Kind::Trim{owner, offset}, x);
        });
    }

    // 8. Planting a patch on this floor or window top.
    auto patchesHere = [&] {
        std::vector<double> xs;
        for (const MossPatch& p : mossPatches)
            if (p.windowID == s.ownerID)
                xs.push_back(bedX(p));
        return xs;
    };
    auto clearOfPatches = [](const std::vector<double>& xs, double x) {
        return std::all_of(xs.begin(), xs.end(), [&](double p) { return std::abs(p - x) >= 90; });
    };
    if (s.kind == Surface::Kind::floor) {
        const auto line = bed(s.ownerID);
        const std::vector<double> here = patchesHere();
        if (mossMinutes >= 15 && mossCare >= mossThirstyBelow && line && here.size() <= 5) {
            std::optional<double> best;
            for (const Span& span : floorMoss(OwnerRange::screenFloor.index(s.ownerID))) {
                // The spots run on 60 points past the span's upper end.
                for (double x = span.lo + 40; x <= span.hi + 60; x += 30) {
                    if (!s.supports(x) || !clearOfPatches(here, x))
                        continue;
                    if (!best || std::abs(x - cx) < std::abs(*best - cx))
                        best = x;
                }
            }
            if (best && std::abs(*best - cx) <= 500)
                add("plantMoss", 0.6, [this, &c, owner = s.ownerID, offset = *best - line->minX, x = *best] {
                    startMossTask(c, MossTask::Kind::Plant{owner, offset}, x);
                });
        }
    } else if (onWindowTop && w) {
        const std::vector<double> here = patchesHere();
        if (here.size() <= 3) {
            std::optional<double> best;
            for (double x = s.minX + 40; x <= s.maxX - 40; x += 30) {
                if (!clearOfPatches(here, x))
                    continue;
                if (!best || std::abs(x - cx) < std::abs(*best - cx))
                    best = x;
            }
            if (best)
                add("plantMoss", 0.45, [this, &c, owner = s.ownerID, offset = *best - w->x, x = *best] {
                    startMossTask(c, MossTask::Kind::Plant{owner, offset}, x);
                });
        }
    }

    // 9. Climbing the nearest vine, or weaving a pad onto a screen-edge vine.
    const MossVine* nearest = nullptr;
    double nearestStance = 0;
    for (const MossVine& vine : mossVines) {
        const double out = vine.outward();
        const double stance = vine.x + 14 * out;
        if (!s.supports(stance) || !(vine.length() > 60) || !(s.y >= vine.bottom - 70) || !(s.y < vine.top - 40))
            continue;
        if (!nearest || std::abs(vine.x - cx) < std::abs(nearest->x - cx)) {
            nearest = &vine;
            nearestStance = stance;
        }
    }
    if (!nearest || std::abs(nearest->x - cx) >= 420)
        return;
    const MossVine vine = *nearest;
    const double stance = nearestStance;
    if (vine.anchor.as<MossVine::Anchor::WindowSide>()) {
        add("climbVine", 0.9, [this, &c, key = vine.key, to = vine.top, stance] {
            startMossTask(c, MossTask::Kind::Climb{key, to}, stance);
        });
        return;
    }
    std::optional<double> highestPad;
    for (const MossPad& pad : mossPads)
        if (pad.vine == vine.key)
            highestPad = std::max(highestPad.value_or(pad.height), pad.height);
    const double next = highestPad ? *highestPad + 110 : 110;
    const bool weaving = someoneHolds([&](const MossTask::Kind& k) {
        const auto* pad = k.as<MossTask::Kind::BuildPad>();
        return pad && pad->vine == vine.key;
    });
    if (next + 30 < vine.length() && !weaving)
        add("buildPad", 0.7, [this, &c, key = vine.key, next, stance] {
            startMossTask(c, MossTask::Kind::BuildPad{key, next}, stance);
        });
    const double h = highestPad ? *highestPad : std::min(vine.length() - 10, 160.0);
    add("climbVine", 0.5, [this, &c, key = vine.key, to = vine.bottom + h, stance] {
        startMossTask(c, MossTask::Kind::Climb{key, to}, stance);
    });
}

bool World::startMossActivity(std::string_view name)
{
    // Callers name an activity either by its short name or as the moss
    // choices name it; the choice names stand for their short ones.
    if (name == "climbVine")
        name = "climb";
    else if (name == "buildPad")
        name = "pad";
    else if (name == "plantMoss")
        name = "plant";
    nextMossTaskAt = 0;  // a requested activity never waits
    std::vector<std::shared_ptr<Creature>> order = creatures;
    rng.shuffle(order);
    for (const auto& shared : order) {
        Creature& c = *shared;
        if (!isFree(c) || c.onMail || !c.groundOwner || inMotion(c.activity))
            continue;
        std::optional<std::function<void()>> accepted;
        mossChoices(c, [&](std::string_view choice, double, std::function<void()> start) {
            if (accepted)
                return;
            const bool match = (name == "climb" && choice == "climbVine") || (name == "pad" && choice == "buildPad") ||
                               (name == "plant" && (choice == "plantMoss" || choice == "tendMoss"));
            if (match)
                accepted = std::move(start);
        });
        if (accepted) {
            (*accepted)();
            return true;
        }
    }
    return false;
}
