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

std::optional<Vec2> World::pantrySpot() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return Vec2{porch->maxX - 12, porch->y};
}

bool World::sameScreen(Vec2 a, Vec2 b) const
{
    auto holds = [](const Rect& s, double x) { return s.x <= x && x < s.x + s.w; };
    auto it = std::find_if(screens.begin(), screens.end(), [&](const Rect& s) { return holds(s, a.x); });
    return it != screens.end() && holds(*it, b.x);
}

std::vector<std::shared_ptr<Creature>> World::insideNest() const
{
    std::vector<std::shared_ptr<Creature>> inside;
    for (const auto& c : creatures)
        if (c->homeHouse == -2 && c->homeUntil)
            inside.push_back(c);
    return inside;
}

// ---- Birds ----

// ---- Pantry and supper ----

// ---- Mail run ----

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

// ---- Vegetable patch ----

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

// ---- Mailbox ----

std::int64_t World::unreadMail() const
{
    return std::count_if(mailbox.begin(), mailbox.end(), [](const Postcard& card) { return !card.read; });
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

// ---- Basket lift and rain barrel ----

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

std::optional<Vec2> World::barrelSpot() const
{
    const auto porch = homePorch();
    if (!porch)
        return std::nullopt;
    return Vec2{porch->maxX - 30, porch->y};
}
