// Moss growth: the strands on window sides, the patches, and the vines, pads
// and moss bridges derived once a second from the desktop and the moss
// numbers.

#include "Moss/Overgrowth.h"

#include "Engine/World.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr double strandsFrom = 12;       // minutes of moss before window strands appear
constexpr double edgeVinesFrom = 40;     // minutes of moss before screen-edge vines appear
constexpr double bridgesFrom = 60;       // minutes of moss before moss bridges appear
constexpr double unwalkableStrand = 110;  // longest strand beside a corner nobody can stand on
constexpr std::size_t mostBridges = 3;

bool endsWith2(const std::string& key)
{
    return !key.empty() && key.back() == '2';
}

std::string sideLetter(double side)
{
    return side < 0 ? "l" : "r";
}

// The windows in front of `window`: those listed before it front to back,
// or every listed window when it is not listed at all.
std::vector<Rect> windowsInFront(std::int64_t window, const std::vector<std::int64_t>& frontToBack,
                                 const std::map<std::int64_t, Rect>& frames)
{
    std::vector<Rect> out;
    for (const std::int64_t id : frontToBack) {
        if (id == window)
            break;
        if (const auto frame = frames.find(id); frame != frames.end())
            out.push_back(frame->second);
    }
    return out;
}

// A strand hanging at x from `top` down to `bottom` shows down to where the
// first window in front of its own begins: it hangs behind that window, not
// over its title bar and text. At `top` when one covers its top.
double shownBottom(double x, double top, double bottom, const std::vector<Rect>& inFront)
{
    double cut = bottom;
    for (const Rect& r : inFront)
        if (r.x <= x && x <= r.maxX() && r.y < top && r.maxY() > cut)
            cut = std::min(r.maxY(), top);
    return cut;
}

// The window id in a window strand's key: "w", the id, then "l" or "r"
// (and "2" for the secondary strand).
std::optional<std::int64_t> strandWindow(std::string_view key)
{
    if (key.size() < 3 || key.front() != 'w')
        return std::nullopt;
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(key.data() + 1, key.data() + key.size(), id);
    if (error != std::errc{} || end == key.data() + key.size() || (*end != 'l' && *end != 'r'))
        return std::nullopt;
    return id;
}

}  // namespace

std::vector<MossEvent> World::drainMossEvents()
{
    return std::exchange(mossEvents, {});
}

void World::updateOvergrowth(double dt)
{
    if (mossCare >= mossThirstyBelow && mossMinutes >= strandsFrom) {
        for (const MossVine& vine : mossVines) {
            if (!vine.anchor.as<MossVine::Anchor::WindowSide>() || endsWith2(vine.key))
                continue;
            strandGrowth[vine.key] += (0.18 + 0.3 * mossCare) * dt;
        }
    }
    if (clock - lastVineBuild > 1) {
        lastVineBuild = clock;
        rebuildVines();
    }
    updateSprouts(dt);
    updateFireflies(dt);
    for (MossPatch& patch : mossPatches) {
        // Freshly tended patches grow faster for two minutes.
        const double k = clock - patch.lastTended < 120 ? 2.5 : 1;
        patch.size = std::min(1.0, patch.size + dt * 0.003 * (1 + mossMinutes / 100) * k);
    }
}

void World::rebuildVines()
{
    const double m = mossMinutes;
    std::vector<MossVine> vines;

    if (m >= edgeVinesFrom && edgeVines) {
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const Rect& s = screens[i];
            for (double side : {-1.0, 1.0}) {
                const double x = side < 0 ? s.x + 8 : s.x + s.w - 8;
                const double top = s.y + std::min((m - edgeVinesFrom) * 4, 0.9 * s.h);
                vines.push_back(MossVine{"e" + std::to_string(i) + sideLetter(side),
                                         MossVine::Anchor::ScreenEdge{static_cast<std::int64_t>(i), side}, x, s.y,
                                         top});
            }
        }
    }

    if (m >= strandsFrom) {
        for (const Surface& edge : topEdges) {
            if (edge.ownerID < 0)
                continue;
            const auto window = windows.find(edge.ownerID);
            if (window == windows.end())
                continue;
            const Rect& r = window->second;
            const std::vector<Rect> inFront = windowsInFront(edge.ownerID, windowOrder, windows);
            // Both strands of a corner keep the key and the length they grew
            // to; each is cut where it goes behind a window in front.
            const auto hang = [&](std::string strandKey, const MossVine::Anchor& anchor, double x, double bottom) {
                const double shownTo = shownBottom(x, edge.y, bottom, inFront);
                if (shownTo < edge.y)
                    vines.push_back(MossVine{std::move(strandKey), anchor, x, shownTo, edge.y});
            };
            for (double side : {-1.0, 1.0}) {
                const double sideX = side < 0 ? r.x : r.x + r.w;
                const double segmentEnd = side < 0 ? edge.minX : edge.maxX;
                if (!(std::abs(segmentEnd - sideX) < 2))
                    continue;  // another window covers this corner
                const std::string key = "w" + std::to_string(edge.ownerID) + sideLetter(side);
                const auto grown = strandGrowth.try_emplace(key, (m - strandsFrom) * 0.9).first->second;
                const double inside = sideX - 14 * side;
                const bool walkable = std::any_of(builtSurfaces.begin(), builtSurfaces.end(), [&](const Surface& s) {
                    return s.kind == Surface::Kind::windowTop && s.ownerID == edge.ownerID && s.supports(inside);
                });
                double length = std::min(grown + 34, 0.85 * r.h);
                if (!walkable)
                    length = std::min(length, unwalkableStrand);
                const MossVine::Anchor anchor = MossVine::Anchor::WindowSide{edge.ownerID, side};
                hang(key, anchor, sideX + 2 * side, edge.y - length);
                if (0.55 * length > 26)
                    hang(key + "2", anchor, sideX - 7 * side, edge.y - 0.55 * length);
            }
        }
    }
    mossVines = std::move(vines);
    forgetStrandsOfClosedWindows();

    std::vector<MossBridge> bridges;
    if (m >= bridgesFrom) {
        std::vector<const Surface*> tops;
        for (const Surface& s : builtSurfaces)
            if (s.kind == Surface::Kind::windowTop && s.ownerID >= 0 && s.width() >= 40)
                tops.push_back(&s);
        for (const Surface* a : tops) {
            for (const Surface* b : tops) {
                if (a->ownerID == b->ownerID)
                    continue;
                const double gap = b->minX - a->maxX;
                if (gap < 24 || gap > 200 || !(std::abs(a->y - b->y) < 22))
                    continue;
                const bool blocked = std::any_of(tops.begin(), tops.end(), [&](const Surface* c) {
                    return c->ownerID != a->ownerID && c->ownerID != b->ownerID && c->minX < b->minX &&
                           c->maxX > a->maxX && std::abs(c->y - a->y) < 60;
                });
                if (blocked)
                    continue;
                const bool taken = std::any_of(bridges.begin(), bridges.end(), [&](const MossBridge& made) {
                    return made.leftWindow == a->ownerID || made.rightWindow == b->ownerID;
                });
                if (taken)
                    continue;
                bridges.push_back(MossBridge{std::to_string(a->ownerID) + "-" + std::to_string(b->ownerID),
                                             a->maxX - 6, b->minX + 6, std::min(a->y, b->y), a->ownerID,
                                             b->ownerID});
            }
        }
        if (bridges.size() > mostBridges)
            bridges.resize(mostBridges);
    }
    bool rebuild = false;
    if (bridges != mossBridges) {
        mossBridges = std::move(bridges);
        rebuild = true;
    }

    const auto lost = std::remove_if(mossPads.begin(), mossPads.end(), [&](const MossPad& pad) {
        const MossVine* vine = findVine(pad.vine);
        if (!vine)
            return true;
        if (vine->length() > pad.height + 10)
            return false;
        mossEvents.push_back(MossEvent::PadLost{{vine->x, vine->bottom + pad.height}});
        return true;
    });
    if (lost != mossPads.end()) {
        mossPads.erase(lost, mossPads.end());
        rebuild = true;
    }

    std::erase_if(mossPatches, [&](const MossPatch& patch) { return !bed(patch.windowID); });

    if (rebuild || mossPadSurfaces.size() != mossPads.size() + mossBridges.size())
        rebuildMossPadSurfaces();
}

void World::forgetStrandsOfClosedWindows()
{
    // A covered corner or receding moss keeps a strand's growth for the
    // vine that comes back on the same key; a closed window never does.
    std::erase_if(strandGrowth, [&](const auto& entry) {
        const auto window = strandWindow(entry.first);
        return !window || !windows.contains(*window);
    });
}

void World::rebuildMossPadSurfaces()
{
    std::vector<Surface> list;
    for (const MossPad& pad : mossPads) {
        const MossVine* vine = findVine(pad.vine);
        const auto* edge = vine ? vine->anchor.as<MossVine::Anchor::ScreenEdge>() : nullptr;
        if (!edge)
            continue;  // pads on window strands are not walkable
        // The pad reaches into the screen from the vine.
        const double minX = edge->side < 0 ? vine->x - 8 : vine->x - 50;
        list.push_back(Surface{OwnerRange::mossPad.owner(pad.id), Surface::Kind::plant, vine->bottom + pad.height,
                               minX, minX + MossPad::width});
    }
    for (std::size_t i = 0; i < mossBridges.size(); ++i) {
        const MossBridge& b = mossBridges[i];
        list.push_back(Surface{OwnerRange::mossBridge.owner(static_cast<std::int64_t>(i)), Surface::Kind::plant, b.y,
                               b.minX, b.maxX});
    }
    mossPadSurfaces = std::move(list);
    setSurfacesDirty();
}

const MossVine* World::findVine(std::string_view key) const
{
    auto it = std::find_if(mossVines.begin(), mossVines.end(), [&](const MossVine& v) { return v.key == key; });
    return it == mossVines.end() ? nullptr : &*it;
}

bool World::isMossPadOwner(std::optional<std::int64_t> owner)
{
    return owner && OwnerRange::mossPad.contains(*owner);
}

std::vector<Span> World::floorMoss(std::int64_t screen) const
{
    if (screen < 0 || screen >= static_cast<std::int64_t>(screens.size()) || mossMinutes < 15)
        return {};
    const Rect& s = screens[static_cast<std::size_t>(screen)];
    const double w = clamped((mossMinutes - 15) / 260, 0.06, 0.32) * s.w;
    return {{s.x, s.x + w}, {s.x + s.w - w, s.x + s.w}};
}

std::optional<BedLine> World::bed(std::int64_t owner) const
{
    if (OwnerRange::screenFloor.contains(owner)) {
        const std::int64_t i = OwnerRange::screenFloor.index(owner);
        if (i < static_cast<std::int64_t>(screens.size())) {
            const Rect& s = screens[static_cast<std::size_t>(i)];
            return BedLine{s.x, s.y};
        }
        return std::nullopt;
    }
    if (owner >= 0) {
        if (auto it = windows.find(owner); it != windows.end())
            return BedLine{it->second.x, it->second.maxY()};
    }
    return std::nullopt;
}

std::optional<Surface> World::bedSurface(std::int64_t owner, double x) const
{
    auto it = std::find_if(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
        return s.ownerID == owner && (s.kind == Surface::Kind::floor || s.kind == Surface::Kind::windowTop) &&
               s.supports(x);
    });
    if (it == surfaces.end())
        return std::nullopt;
    return *it;
}
