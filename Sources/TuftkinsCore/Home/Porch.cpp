#include "Home/Porch.h"

#include "Engine/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr std::array<std::string_view, 6> cropRaw{"carrot", "radish", "peas", "strawberry", "pumpkin", "tomato"};

}  // namespace

std::string_view name(HomeBasket::Phase phase)
{
    switch (phase) {
    case HomeBasket::Phase::fetching: return "fetching";
    case HomeBasket::Phase::waiting: return "waiting";
    case HomeBasket::Phase::riding: return "riding";
    case HomeBasket::Phase::returning: return "returning";
    }
    return {};
}

std::string_view rawValue(PatchPlot::Crop crop) { return cropRaw[static_cast<std::size_t>(crop)]; }

std::optional<PatchPlot::Crop> parseCrop(std::string_view raw)
{
    for (PatchPlot::Crop crop : PatchPlot::allCrops)
        if (rawValue(crop) == raw)
            return crop;
    return std::nullopt;
}

void to_json(nlohmann::json& j, const Postcard& card)
{
    j = nlohmann::json{{"project", card.project}, {"text", card.text}, {"at", card.at}, {"read", card.read}};
}

void from_json(const nlohmann::json& j, Postcard& card)
{
    // at() throws when a member is missing, get() when its JSON type differs
    // (a boolean is no number here, nor a number a boolean).
    Postcard decoded;
    decoded.project = j.at("project").get<std::string>();
    decoded.text = j.at("text").get<std::string>();
    decoded.at = j.at("at").get<double>();
    decoded.read = j.at("read").get<bool>();
    card = std::move(decoded);
}

// ---- Event queue ----

std::vector<HomeEvent> World::drainHomeEvents() { return std::exchange(homeEvents, {}); }

// ---- The home: porch, nudges, nest ----

std::optional<Surface> World::homePorch() const
{
    // No porch until the home's placement is built.
    return std::nullopt;
}

std::optional<Vec2> World::pantrySpot() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return Vec2{porch->maxX - 12, porch->y};
}

std::optional<Rect> World::homeRect() const
{
    // No pointer area until the home's placement is built.
    return std::nullopt;
}

std::int64_t World::houseStage() const
{
    // Stage 0 until the home's growth is built.
    return 0;
}

bool World::sameScreen(Vec2 a, Vec2 b) const
{
    auto holds = [](const Rect& s, double x) { return s.x <= x && x < s.x + s.w; };
    auto it = std::find_if(screens.begin(), screens.end(), [&](const Rect& s) { return holds(s, a.x); });
    return it != screens.end() && holds(*it, b.x);
}

bool World::nudgeHome()
{
    // The home cannot be nudged until nudging is built.
    return false;
}

void World::updateHover()
{
    // Nothing to do until hovering is built.
}

std::vector<std::shared_ptr<Creature>> World::insideNest() const
{
    std::vector<std::shared_ptr<Creature>> inside;
    for (const auto& c : creatures)
        if (c->homeHouse == -2 && c->homeUntil)
            inside.push_back(c);
    return inside;
}

void World::goInsideNest(Creature&)
{
    // Nobody goes inside until the nest is built.
}

void World::nestChoices(Creature&, const Brain::Add&)
{
    // The nest offers nothing until it is built.
}

// ---- Birds ----

bool World::spawnBird()
{
    // No bird comes until birds are built.
    return false;
}

void World::updateBirds(double)
{
    // Nothing to do until birds are built.
}

// ---- Pantry and supper ----

void World::pantryChoices(Creature&, const Brain::Add&)
{
    // The pantry offers nothing until it is built.
}

void World::startSupper(Creature&)
{
    // No supper until the pantry is built.
}

void World::forageDecide(Creature&, MossTask&, double, const Surface&)
{
    // Nothing to decide until the pantry is built.
}

void World::stockDecide(Creature&, MossTask&, const std::string&, const Surface&)
{
    // Nothing to decide until the pantry is built.
}

void World::supperDecide(Creature&, MossTask&, double, const Surface&)
{
    // Nothing to decide until the pantry is built.
}

// ---- Mail run ----

std::optional<std::int64_t> World::startMailRun(double)
{
    // Nobody is sent until mail runs are built.
    return std::nullopt;
}

bool World::mailWalk(std::int64_t, double)
{
    // Nobody walks until mail runs are built.
    return false;
}

std::optional<double> World::mailDistance(std::int64_t id, double x) const
{
    auto it = std::find_if(creatures.begin(), creatures.end(), [&](const auto& c) { return c->id == id; });
    if (it == creatures.end())
        return std::nullopt;
    const Creature& c = **it;
    if (c.activity == Activity::airborne || c.activity == Activity::dragged)
        return std::nullopt;
    return std::abs(c.pos.x - x);
}

void World::mailWait(std::int64_t, bool, std::optional<double>)
{
    // Nothing to do until mail runs are built.
}

void World::endMailRun(std::int64_t)
{
    // Nothing to do until mail runs are built.
}

// ---- Vegetable patch ----

void World::updatePatch(double)
{
    // Nothing grows until the patch is built.
}

std::optional<Vec2> World::patchSpot(std::int64_t) const
{
    // No plot points until the patch's place on the nest hut is built.
    return std::nullopt;
}

std::string World::patchSaved() const
{
    // No text form until the patch's record is built.
    return {};
}

void World::setPatchSaved(std::string_view)
{
    // Keeps the plots until the patch's record is built.
}

bool World::sowPatchNow(bool)
{
    // Nothing is sown until the patch is built.
    return false;
}

std::optional<PatchJob> World::patchJob() const
{
    auto first = [&](auto test) -> std::optional<std::int64_t> {
        auto it = std::find_if(vegPatch.begin(), vegPatch.end(), test);
        if (it == vegPatch.end())
            return std::nullopt;
        return static_cast<std::int64_t>(it - vegPatch.begin());
    };
    if (auto i = first([](const PatchPlot& p) { return p.ripe(); }))
        return PatchJob{*i, 2.2};
    if (auto i = first([](const PatchPlot& p) { return p.dry(); }))
        return PatchJob{*i, 1.8};
    if (!isNight)
        if (auto i = first([](const PatchPlot& p) { return !p.crop; }))
            return PatchJob{*i, 0.9};
    return std::nullopt;
}

void World::patchChoices(Creature&, const Brain::Add&)
{
    // The patch offers nothing until tending is built.
}

void World::startPatch(Creature&)
{
    // Nobody tends until tending is built.
}

void World::tendPatchDecide(Creature&, MossTask&, std::int64_t, const Surface&)
{
    // Nothing to decide until tending is built.
}

// ---- Mailbox ----

void World::post(Postcard)
{
    // The mailbox takes no cards until it is built.
}

std::int64_t World::unreadMail() const
{
    return std::count_if(mailbox.begin(), mailbox.end(), [](const Postcard& card) { return !card.read; });
}

void World::updateMailHover()
{
    // Nothing to do until the mailbox is built.
}

std::optional<Vec2> World::mailboxSpot() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return Vec2{porch->minX + 8, porch->y};
}

std::optional<Rect> World::mailboxRect() const
{
    const auto spot = mailboxSpot();
    if (!spot)
        return std::nullopt;
    // The box hangs below the porch line.
    return Rect{spot->x - 14, spot->y - 42, 28, 42};
}

// ---- Moss lanterns ----

void World::updateLanterns()
{
    // Nothing to do until lanterns are built.
}

bool World::lanternEvening() const
{
    // No lantern evenings until lanterns are built.
    return false;
}

std::optional<LanternSpot> World::lanternSpot(const MossLantern& lantern) const
{
    auto window = windows.find(lantern.windowID);
    if (window == windows.end())
        return std::nullopt;
    const Rect& r = window->second;
    const Vec2 pos{r.x + lantern.offset, r.y + r.h};
    const bool visible = std::any_of(topEdges.begin(), topEdges.end(), [&](const Surface& edge) {
        return edge.ownerID == lantern.windowID && std::abs(edge.y - pos.y) <= 1 && edge.supports(pos.x);
    });
    return LanternSpot{pos, visible};
}

std::optional<double> World::lanternPlace(const Surface&, double)
{
    // No place for a lantern until lanterns are built.
    return std::nullopt;
}

void World::lanternChoices(Creature&, const Brain::Add&)
{
    // Lanterns offer nothing until they are built.
}

bool World::hangLanternNow()
{
    // Nobody hangs a lantern until lanterns are built.
    return false;
}

void World::lanternDecide(Creature&, MossTask&, std::int64_t, double, const Surface&)
{
    // Nothing to decide until lanterns are built.
}

void World::unlanternDecide(Creature&, MossTask&, std::int64_t, const Surface&)
{
    // Nothing to decide until lanterns are built.
}

// ---- Basket lift and rain barrel ----

void World::homesteadChoices(Creature&, const Brain::Add&)
{
    // The basket and the barrel offer nothing until they are built.
}

void World::startBasket(Creature&, bool, const Surface&)
{
    // No trip until the basket lift is built.
}

void World::updateBasket(double)
{
    // Nothing to do until the basket lift is built.
}

void World::boardBasket(Creature&)
{
    // Nobody boards until the basket lift is built.
}

void World::reachedBasket(Creature&)
{
    // Nothing happens at the basket until the basket lift is built.
}

void World::dropBasket()
{
    // No trip to end until the basket lift is built.
}

std::optional<Surface> World::basketLanding() const
{
    // No landing until the basket lift is built.
    return std::nullopt;
}

std::optional<double> World::basketX() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return porch->minX + std::min(0.55 * (porch->maxX - porch->minX), 62.0);
}

std::optional<Vec2> World::basketPos() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    if (basket)
        return Vec2{basket->x, basket->y};
    return Vec2{*basketX(), porch->y - 14};
}

void World::updateBarrel(double)
{
    // Nothing fills until the rain barrel is built.
}

std::optional<Vec2> World::barrelSpot() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return Vec2{porch->maxX - 30, porch->y};
}

void World::fetchWaterDecide(Creature&, MossTask&, const Surface&)
{
    // Nothing to decide until water fetching is built.
}
