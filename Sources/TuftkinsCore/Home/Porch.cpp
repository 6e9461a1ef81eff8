#include "Home/Porch.h"

#include "Engine/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>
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

// seam(home): no porch until the home's placement is built.
std::optional<Surface> World::homePorch() const
{
    return std::nullopt;
}

std::optional<Vec2> World::pantrySpot() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return Vec2{porch->maxX - 12, porch->y};
}

// seam(home): no pointer area until the home's placement is built.
std::optional<Rect> World::homeRect() const
{
    return std::nullopt;
}

// seam(home): stage 0 until the home's growth is built.
std::int64_t World::houseStage() const
{
    return 0;
}

bool World::sameScreen(Vec2 a, Vec2 b) const
{
    auto holds = [](const Rect& s, double x) { return s.x <= x && x < s.x + s.w; };
    auto it = std::find_if(screens.begin(), screens.end(), [&](const Rect& s) { return holds(s, a.x); });
    return it != screens.end() && holds(*it, b.x);
}

// seam(home): the home cannot be nudged until nudging is built.
bool World::nudgeHome()
{
    return false;
}

// seam(home): nothing to do until hovering is built.
void World::updateHover() {}

std::vector<std::shared_ptr<Creature>> World::insideNest() const
{
    std::vector<std::shared_ptr<Creature>> inside;
    for (const auto& c : creatures)
        if (c->homeHouse == -2 && c->homeUntil)
            inside.push_back(c);
    return inside;
}

// seam(home): nobody goes inside until the nest is built.
void World::goInsideNest(Creature&) {}

// seam(home): the nest offers nothing until it is built.
void World::nestChoices(Creature&, const Brain::Add&) {}

// ---- Birds ----

// seam(home): no bird comes until birds are built.
bool World::spawnBird()
{
    return false;
}

// seam(home): nothing to do until birds are built.
void World::updateBirds(double) {}

// ---- Pantry and supper ----

// seam(home): the pantry offers nothing until it is built.
void World::pantryChoices(Creature&, const Brain::Add&) {}

// seam(home): no supper until the pantry is built.
void World::startSupper(Creature&) {}

// seam(home): nothing to decide until the pantry is built.
void World::forageDecide(Creature&, MossTask&, double, const Surface&) {}

// seam(home): nothing to decide until the pantry is built.
void World::stockDecide(Creature&, MossTask&, const std::string&, const Surface&) {}

// seam(home): nothing to decide until the pantry is built.
void World::supperDecide(Creature&, MossTask&, double, const Surface&) {}

// ---- Mail run ----

// seam(home): nobody is sent until mail runs are built.
std::optional<std::int64_t> World::startMailRun(double)
{
    return std::nullopt;
}

// seam(home): nobody walks until mail runs are built.
bool World::mailWalk(std::int64_t, double)
{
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

// seam(home): nothing to do until mail runs are built.
void World::mailWait(std::int64_t, bool, std::optional<double>) {}

// seam(home): nothing to do until mail runs are built.
void World::endMailRun(std::int64_t) {}

// ---- Vegetable patch ----

// seam(home): nothing grows until the patch is built.
void World::updatePatch(double) {}

// seam(home): no plot points until the patch's place on the nest hut is built.
std::optional<Vec2> World::patchSpot(std::int64_t) const
{
    return std::nullopt;
}

namespace {

// The shortest decimal text that reads back to the same number, with ".0"
// on whole values ("1.0", "0.5", "1e-05").
std::string shortest(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

// The whole piece as a finite decimal number, or nothing.
std::optional<double> wholeNumber(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// `text` cut at `separator`, empty pieces kept or dropped.
std::vector<std::string_view> pieces(std::string_view text, char separator, bool keepEmpty)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        const std::string_view piece = text.substr(start, at == std::string_view::npos ? text.npos : at - start);
        if (keepEmpty || !piece.empty())
            out.push_back(piece);
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}

}  // namespace

std::string World::patchSaved() const
{
    std::string text;
    for (std::size_t i = 0; i < vegPatch.size(); ++i) {
        if (i > 0)
            text += ',';
        const PatchPlot& plot = vegPatch[i];
        if (!plot.crop) {
            text += '-';
            continue;
        }
        text += rawValue(*plot.crop);
        text += ':' + shortest(plot.growth) + ':' + shortest(plot.water);
    }
    return text;
}

void World::setPatchSaved(std::string_view text)
{
    const auto entries = pieces(text, ',', true);
    for (std::size_t i = 0; i < vegPatch.size(); ++i) {
        PatchPlot plot;  // empty unless the piece reads completely
        if (i < entries.size()) {
            const auto parts = pieces(entries[i], ':', false);
            if (parts.size() == 3) {
                const auto crop = parseCrop(parts[0]);
                const auto growth = wholeNumber(parts[1]);
                const auto water = wholeNumber(parts[2]);
                const auto unit = [](double v) { return v <= 0 ? 0.0 : std::min(v, 1.0); };
                if (crop && growth && water)
                    plot = PatchPlot{*crop, unit(*growth), unit(*water)};
            }
        }
        vegPatch[i] = plot;
    }
}

// seam(home): nothing is sown until the patch is built.
bool World::sowPatchNow(bool)
{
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

// seam(home): the patch offers nothing until tending is built.
void World::patchChoices(Creature&, const Brain::Add&) {}

// seam(home): nobody tends until tending is built.
void World::startPatch(Creature&) {}

// seam(home): nothing to decide until tending is built.
void World::tendPatchDecide(Creature&, MossTask&, std::int64_t, const Surface&) {}

// ---- Mailbox ----

// seam(home): the mailbox takes no cards until it is built.
void World::post(Postcard) {}

std::int64_t World::unreadMail() const
{
    return std::count_if(mailbox.begin(), mailbox.end(), [](const Postcard& card) { return !card.read; });
}

// seam(home): nothing to do until the mailbox is built.
void World::updateMailHover() {}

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

// seam(home): nothing to do until lanterns are built.
void World::updateLanterns() {}

// seam(home): no lantern evenings until lanterns are built.
bool World::lanternEvening() const
{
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

// seam(home): no place for a lantern until lanterns are built.
std::optional<double> World::lanternPlace(const Surface&, double)
{
    return std::nullopt;
}

// seam(home): lanterns offer nothing until they are built.
void World::lanternChoices(Creature&, const Brain::Add&) {}

// seam(home): nobody hangs a lantern until lanterns are built.
bool World::hangLanternNow()
{
    return false;
}

// seam(home): nothing to decide until lanterns are built.
void World::lanternDecide(Creature&, MossTask&, std::int64_t, double, const Surface&) {}

// seam(home): nothing to decide until lanterns are built.
void World::unlanternDecide(Creature&, MossTask&, std::int64_t, const Surface&) {}

// ---- Basket lift and rain barrel ----

// seam(home): the basket and the barrel offer nothing until they are built.
void World::homesteadChoices(Creature&, const Brain::Add&) {}

// seam(home): no trip until the basket lift is built.
void World::startBasket(Creature&, bool, const Surface&) {}

// seam(home): nothing to do until the basket lift is built.
void World::updateBasket(double) {}

// seam(home): nobody boards until the basket lift is built.
void World::boardBasket(Creature&) {}

// seam(home): nothing happens at the basket until the basket lift is built.
void World::reachedBasket(Creature&) {}

// seam(home): no trip to end until the basket lift is built.
void World::dropBasket() {}

// seam(home): no landing until the basket lift is built.
std::optional<Surface> World::basketLanding() const
{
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

// seam(home): nothing fills until the rain barrel is built.
void World::updateBarrel(double) {}

std::optional<Vec2> World::barrelSpot() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return Vec2{porch->maxX - 30, porch->y};
}

// seam(home): nothing to decide until water fetching is built.
void World::fetchWaterDecide(Creature&, MossTask&, const Surface&) {}
