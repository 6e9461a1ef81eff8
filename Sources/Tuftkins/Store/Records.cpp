#include "Records.h"

#include "Engine/StrictJson.h"

#include <cmath>
#include <limits>
#include <vector>

using nlohmann::json;

using namespace StrictJson;

namespace {

GrovePlant decodePlant(const json& j)
{
    object(j);
    GrovePlant p;
    const auto kind = parseGroveKind(text(required(j, "kind")));
    if (!kind)
        throw Reject{};
    p.kind = *kind;
    p.x = number(required(j, "x"));
    p.sparks = number(required(j, "sparks"));
    p.berries = integer(required(j, "berries"));
    p.lastWishDay = integer(required(j, "lastWishDay"));
    p.golden = boolean(required(j, "golden"));
    return p;
}

House decodeHouse(const json& j)
{
    object(j);
    House h;
    h.biome = text(required(j, "biome"));
    h.blocks = integer(required(j, "blocks"));
    h.x = number(required(j, "x"));
    h.w = number(required(j, "w"));
    h.h = number(required(j, "h"));
    if (const json* v = optional(j, "project", true))
        h.project = text(*v);
    if (const json* v = optional(j, "day", true))
        h.day = text(*v);
    if (const json* v = optional(j, "builtAt", true))
        h.builtAt = number(*v);
    if (const json* v = optional(j, "owner", true))
        h.owner = text(*v);
    if (const json* v = optional(j, "roofY", true))
        h.roofY = number(*v);
    if (const json* v = optional(j, "roofHalfW", true))
        h.roofHalfW = number(*v);
    return h;
}

}  // namespace

json Records::encodeGrove(const Grove& g)
{
    json plants = json::array();
    for (const GrovePlant& p : g.plants)
        plants.push_back({{"kind", std::string(rawValue(p.kind))},
                          {"x", storable(p.x)},
                          {"sparks", storable(p.sparks)},
                          {"berries", p.berries},
                          {"lastWishDay", p.lastWishDay},
                          {"golden", p.golden}});
    json village = json::array();
    for (const House& h : g.village) {
        json o = {
            {"biome", h.biome}, {"blocks", h.blocks}, {"x", storable(h.x)}, {"w", storable(h.w)}, {"h", storable(h.h)}};
        if (h.project)
            o["project"] = *h.project;
        if (h.day)
            o["day"] = *h.day;
        if (h.builtAt)
            o["builtAt"] = storable(*h.builtAt);
        if (h.owner)
            o["owner"] = *h.owner;
        if (h.roofY)
            o["roofY"] = storable(*h.roofY);
        if (h.roofHalfW)
            o["roofHalfW"] = storable(*h.roofHalfW);
        village.push_back(std::move(o));
    }
    json gems = json::object();
    for (const auto& [kind, count] : g.gems)
        gems[kind] = count;
    json out = {{"plants", std::move(plants)},   {"tasks", g.tasks},        {"village", std::move(village)},
                {"digCharges", g.digCharges},    {"gems", std::move(gems)}, {"todayTasks", g.todayTasks},
                {"festivalDone", g.festivalDone}};
    if (g.todayKey)
        out["todayKey"] = *g.todayKey;
    if (g.featured)
        out["featured"] = *g.featured;
    if (g.nextCornerChange)
        out["nextCornerChange"] = storable(*g.nextCornerChange);
    return out;
}

std::optional<Records::GroveRead> Records::decodeGroveRecord(const json& j)
{
    // A plant or house that does not read (a missing member, or a kind from
    // a newer version) is dropped on its own; a top-level member of the
    // wrong type still makes the whole record unreadable. Null reads as
    // missing everywhere: it leaves the default.
    try {
        object(j);
        GroveRead read;
        Grove& g = read.grove;
        Entries entries;
        // Stored plant index -> index after dropping, for the featured plant.
        std::vector<std::optional<std::int64_t>> plantIndex;
        if (const json* v = optional(j, "plants", true)) {
            for (const json& p : array(*v)) {
                if (entries.attempt([&] { g.plants.push_back(decodePlant(p)); }))
                    plantIndex.emplace_back(static_cast<std::int64_t>(g.plants.size()) - 1);
                else
                    plantIndex.emplace_back(std::nullopt);
            }
        }
        if (const json* v = optional(j, "tasks", true))
            g.tasks = integer(*v);
        if (const json* v = optional(j, "village", true))
            g.village = entries.elements(*v, decodeHouse);
        if (const json* v = optional(j, "digCharges", true))
            g.digCharges = integer(*v);
        if (const json* v = optional(j, "gems", true)) {
            object(*v);
            for (const auto& [kind, count] : v->items())
                g.gems[kind] = integer(count);
        }
        if (const json* v = optional(j, "todayKey", true))
            g.todayKey = text(*v);
        if (const json* v = optional(j, "todayTasks", true))
            g.todayTasks = integer(*v);
        if (const json* v = optional(j, "festivalDone", true))
            g.festivalDone = boolean(*v);
        if (const json* v = optional(j, "featured", true)) {
            const std::int64_t f = integer(*v);
            // -1 means corner mode with nothing shown; any other index must
            // name a stored plant, since the grove indexes its plants with it.
            // A featured plant that was dropped leaves the corner empty.
            if (f == -1)
                g.featured = -1;
            else if (f >= 0 && f < static_cast<std::int64_t>(plantIndex.size()))
                g.featured = plantIndex[static_cast<std::size_t>(f)].value_or(-1);
        }
        if (const json* v = optional(j, "nextCornerChange", true))
            g.nextCornerChange = number(*v);
        read.skipped = entries.skipped();
        return read;
    } catch (const Reject&) {
        return std::nullopt;
    }
}

std::optional<Grove> Records::decodeGrove(const json& j)
{
    auto read = decodeGroveRecord(j);
    if (!read)
        return std::nullopt;
    return std::move(read->grove);
}

std::optional<Grove> Records::readGrove(Defaults& defaults, const std::string& key,
                                        const std::function<void(const std::string&)>& log)
{
    return readEntries(defaults, key, log, "plant(s) or house(s)", [](const json& j, Entries& entries) {
        auto read = decodeGroveRecord(j);
        if (!read)
            throw Reject{};
        entries.add(read->skipped);
        return std::move(read->grove);
    });
}

json Records::encodeBonsaiBook(const BonsaiBook& book) { return ::encodeBonsaiBook(book); }

std::optional<BonsaiBook> Records::readBonsaiBook(Defaults& defaults, const std::string& key,
                                                  const std::function<void(const std::string&)>& log)
{
    return readEntries(defaults, key, log, "tree(s)", [](const json& j, Entries& entries) {
        auto read = ::decodeBonsaiBook(j);
        if (!read)
            throw Reject{};
        entries.add(read->skipped);
        return std::move(read->book);
    });
}

std::optional<std::vector<std::string>> Records::readStrings(Defaults& defaults, const std::string& key, const Log& log)
{
    return readEntries(defaults, key, log, "species id(s)",
                       [](const json& j, Entries& entries) { return entries.elements(j, text); });
}

std::optional<double> Records::readNumber(Defaults& defaults, const std::string& key,
                                          const std::function<void(const std::string&)>& log)
{
    return read<double>(
        defaults, key,
        [](const json& j) -> std::optional<double> {
            if (!j.is_number() || !std::isfinite(j.get<double>()))
                return std::nullopt;
            return j.get<double>();
        },
        log);
}

std::vector<std::string> Records::badKeys(const std::string& key)
{
    std::vector<std::string> keys{key + ".bad"};
    for (std::size_t n = 2; n <= badCopies; ++n)
        keys.push_back(key + ".bad." + std::to_string(n));
    return keys;
}

bool Records::keepAside(Defaults& defaults, const std::string& key, const json& raw)
{
    const std::vector<std::string> slots = badKeys(key);
    for (const std::string& slot : slots)
        if (const json* kept = defaults.find(slot); kept && *kept == raw)
            return false;
    // One write: the copies move down together with the new one coming in.
    std::vector<std::pair<std::string, json>> moved;
    for (std::size_t i = slots.size() - 1; i > 0; --i)
        if (const json* older = defaults.find(slots[i - 1]))
            moved.emplace_back(slots[i], *older);
    moved.emplace_back(slots.front(), raw);
    defaults.set(std::move(moved));
    return true;
}

void Records::keepUnreadable(Defaults& defaults, const std::string& key, const json& raw,
                             const std::function<void(const std::string&)>& log)
{
    if (keepAside(defaults, key, raw) && log)
        log("Tuftkins: stored " + key + " could not be read; kept it as " + key + ".bad");
}

void Records::keepSkipped(Defaults& defaults, const std::string& key, const json& raw, std::int64_t skipped,
                          const std::string& what, const Log& log)
{
    if (keepAside(defaults, key, raw) && log)
        log("Tuftkins: stored " + key + " had " + std::to_string(skipped) + " unreadable " + what +
            "; skipped them and kept the stored value as " + key + ".bad");
}
