// Where the perches along the top of the screens are: the hanging home, the
// compact room's tiers and stumps, the corner branches and top structures.
// Every getter is worked out afresh from the world's fields.

#include "Compact/PerchRoom.h"
#include "Compact/TopStructures.h"
#include "Engine/World.h"

namespace {

Surface notchPlant(std::int64_t owner, double minX, double maxX, double y)
{
    return Surface{owner, Surface::Kind::plant, y, minX, maxX};
}

Surface notchPlant(std::int64_t owner, const NotchHome::Perch& p)
{
    return notchPlant(owner, p.minX, p.maxX, p.y);
}

// Owner of the k-th structure id of screen i (1, 2: branches; 3, 4: structures).
std::int64_t notchOtherScreenOwner(std::size_t screen, std::int64_t k)
{
    return OwnerRange::cornerSpot.first - 10 * static_cast<std::int64_t>(screen) - k;
}

// Hands the top structures, screen by screen, to `visit` until it returns
// true. The getters that look for one structure ask many times a step, so
// they are spared building the whole list.
template <class Visit>
void visitTopStructures(const World& world, Visit&& visit)
{
    if (!world.topCornerPerches())
        return;
    const std::vector<Rect>& screens = world.screens;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (i == 0 && world.compact())
            continue;
        const Rect& s = screens[i];
        const double right = s.x + s.w;
        const double top = s.y + s.h;
        const std::int64_t first = i == 0 ? OwnerRange::compactTier.owner(3) : notchOtherScreenOwner(i, 3);
        const CornersFree free = world.cornersFree(static_cast<std::int64_t>(i));
        if (free.left) {
            if (visit(TopStructureSpot{notchPlant(first, s.x + 22, s.x + 128, top - 132), TopStructure::nestHut}))
                return;
            if (free.right && visit(TopStructureSpot{notchPlant(first - 1, right - 142, right - 42, top - 126),
                                                     TopStructure::leafSwing}))
                return;
        } else if (free.right) {
            if (visit(TopStructureSpot{notchPlant(first, right - 150, right - 44, top - 132), TopStructure::nestHut}))
                return;
        }
    }
}

}  // namespace

bool World::isNotchOwner(std::optional<std::int64_t> owner)
{
    // The home, the compact room and the first screen's corners, then the other screens' corners.
    return owner && ((*owner <= OwnerRange::notchPorch && *owner >= OwnerRange::cornerStumpRight) ||
                     OwnerRange::cornerSpot.contains(*owner));
}

bool World::isHouseOwner(std::optional<std::int64_t> owner)
{
    return owner && *owner <= OwnerRange::notchPorch && *owner >= OwnerRange::notchHouse;
}

bool World::isCornerSpot(std::int64_t owner)
{
    // Everything at the top but the home itself.
    return OwnerRange::cornerSpot.contains(owner) ||
           (owner <= OwnerRange::compactTier.first && owner >= OwnerRange::cornerStumpRight);
}

bool World::notchHomeShowing() const
{
    return notchHome() && (compact() || !PerchRoom::homeCovered(*this));
}

std::optional<double> World::notchDoorX() const
{
    if (!notchHome())
        return std::nullopt;
    return notchHome()->houseMinX() + 33;
}

std::vector<Surface> World::notchSurfaces() const
{
    std::vector<Surface> out;
    out.reserve(3 + 4 * screens.size());
    appendNotchSurfaces(out);
    return out;
}

void World::appendNotchSurfaces(std::vector<Surface>& out) const
{
    if (notchHomeShowing()) {
        out.push_back(notchPlant(OwnerRange::notchPorch, notchHome()->porch()));
        out.push_back(notchPlant(OwnerRange::notchHammock, notchHome()->hammock()));
        out.push_back(notchPlant(OwnerRange::notchHouse, notchHome()->swing()));
    }
    appendTopCornerSpots(out);
    // Outside the compact room there are no stumps, and no list is made.
    const auto stumps = cornerStumps();
    out.insert(out.end(), stumps.begin(), stumps.end());
}

std::vector<Surface> World::compactBranchTiers() const
{
    if (screens.empty())
        return {};
    const Rect& f = screens.front();
    const double right = f.x + f.w;
    const double top = f.y + f.h;
    // Filled in this order as the room grows: left, right, left, left, right.
    return {
        notchPlant(OwnerRange::compactTier.owner(0), f.x, f.x + 140, top - 96),
        notchPlant(OwnerRange::compactTier.owner(2), right - 120, right, top - 196),
        notchPlant(OwnerRange::compactTier.owner(1), f.x, f.x + 110, top - 176),
        notchPlant(OwnerRange::compactTier.owner(3), f.x, f.x + 96, top - 256),
        notchPlant(OwnerRange::compactTier.owner(4), right - 100, right, top - 276),
    };
}

std::vector<Surface> World::cornerStumps() const
{
    if (!compact() || screens.empty() || (compactTiers <= 5 && compactOverflowUntil <= clock))
        return {};
    const Rect& f = screens.front();
    const double right = f.x + f.w;
    return {notchPlant(OwnerRange::cornerStumpLeft, f.x + 14, f.x + 74, f.y + stumpTop),
            notchPlant(OwnerRange::cornerStumpRight, right - 74, right - 14, f.y + stumpTop)};
}

CornersFree World::cornersFree(std::int64_t screenIndex) const
{
    if (screenIndex < 0 || screenIndex >= static_cast<std::int64_t>(screens.size()) || widgetIDs.empty())
        return {true, true};
    const Rect& s = screens[static_cast<std::size_t>(screenIndex)];
    const double right = s.x + s.w;
    const double top = s.y + s.h;
    CornersFree free{true, true};
    for (const std::int64_t id : widgetIDs) {
        const auto it = windows.find(id);
        if (it == windows.end())
            continue;
        const Rect& f = it->second;
        if (!(f.y < top && f.y + f.h > top - 300))
            continue;
        if (f.x < s.x + 170 && f.x + f.w > s.x)
            free.left = false;
        if (f.x < right && f.x + f.w > right - 170)
            free.right = false;
    }
    return free;
}

std::vector<Surface> World::cornerBranches() const
{
    std::vector<Surface> out;
    out.reserve((compact() ? 5 : 0) + 4 * screens.size());
    appendCornerBranches(out);
    return out;
}

void World::appendCornerBranches(std::vector<Surface>& out) const
{
    if (compact()) {
        const auto tiers = compactBranchTiers();
        const auto n =
            std::min<std::size_t>(tiers.size(), static_cast<std::size_t>(std::max<std::int64_t>(compactTiers, 0)));
        out.insert(out.end(), tiers.begin(), tiers.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (!topCornerPerches())
        return;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (i == 0 && compact())
            continue;
        const Rect& s = screens[i];
        const double right = s.x + s.w;
        const double top = s.y + s.h;
        const CornersFree free = cornersFree(static_cast<std::int64_t>(i));
        if (free.left)
            out.push_back(notchPlant(i == 0 ? OwnerRange::compactTier.owner(1) : notchOtherScreenOwner(i, 1), s.x,
                                     s.x + 100, top - 215));
        if (free.right)
            out.push_back(notchPlant(i == 0 ? OwnerRange::compactTier.owner(2) : notchOtherScreenOwner(i, 2),
                                     right - 110, right, top - 210));
    }
}

std::optional<Surface> World::cornerBranch() const
{
    const auto branches = cornerBranches();
    if (branches.empty())
        return std::nullopt;
    return branches.front();
}

std::vector<TopStructureSpot> World::topStructures() const
{
    std::vector<TopStructureSpot> out;
    if (topCornerPerches())
        out.reserve(2 * screens.size());
    visitTopStructures(*this, [&out](const TopStructureSpot& spot) {
        out.push_back(spot);
        return false;
    });
    return out;
}

std::optional<TopStructureSpot> TopStructures::first(const World& world, TopStructure kind)
{
    std::optional<TopStructureSpot> found;
    visitTopStructures(world, [&](const TopStructureSpot& spot) {
        if (spot.kind == kind)
            found = spot;
        return found.has_value();
    });
    return found;
}

std::vector<Surface> World::topCornerSpots() const
{
    std::vector<Surface> out;
    // Room for the branches and the top structures after them.
    out.reserve((compact() ? 5 : 0) + 4 * screens.size());
    appendTopCornerSpots(out);
    return out;
}

void World::appendTopCornerSpots(std::vector<Surface>& out) const
{
    // The branches already lead with the compact tiers.
    appendCornerBranches(out);
    visitTopStructures(*this, [&out](const TopStructureSpot& spot) {
        out.push_back(spot.surface);
        return false;
    });
}
