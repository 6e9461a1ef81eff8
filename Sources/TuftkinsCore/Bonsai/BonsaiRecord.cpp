#include "Bonsai/BonsaiRecord.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

using nlohmann::json;

namespace {

// Readers that accept exactly one JSON type; anything else rejects the tree.
struct Reject {};

double number(const json& v)
{
    if (!v.is_number())
        throw Reject{};
    return v.get<double>();
}

std::int64_t integer(const json& v)
{
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            throw Reject{};
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    throw Reject{};
}

// Exactly as stored: a JSON integer from 0 to 2^64 - 1, read as an integer.
std::uint64_t seedValue(const json& v)
{
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(v.get<std::int64_t>());
    throw Reject{};
}

std::string text(const json& v)
{
    if (!v.is_string())
        throw Reject{};
    return v.get<std::string>();
}

const json& required(const json& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end())
        throw Reject{};
    return *it;
}

const json* optional(const json& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return nullptr;
    return &*it;
}

const json& array(const json& v)
{
    if (!v.is_array())
        throw Reject{};
    return v;
}

json storable(double d)
{
    if (!std::isfinite(d))
        throw json::other_error::create(555, "number is not finite", nullptr);
    return d;
}

}  // namespace

json encodeBonsaiBook(const BonsaiBook& book)
{
    json trees = json::array();
    for (const Bonsai& t : book.trees) {
        json branches = json::array();
        for (const BonsaiBranch& b : t.branches)
            branches.push_back({{"side", storable(b.side)}, {"edits", b.edits}, {"blooms", b.blooms}, {"fruit", b.fruit}});
        json o = {{"project", t.project},
                  {"seed", t.seed},  // stays an unsigned 64-bit number
                  {"species", std::string(rawValue(t.species))},
                  {"form", std::string(rawValue(t.form))},
                  {"pot", t.pot},
                  {"branches", std::move(branches)},
                  {"sessions", t.sessions},
                  {"minutes", storable(t.minutes)},
                  {"firstSeen", storable(t.firstSeen)},
                  {"lastSeen", storable(t.lastSeen)},
                  {"milestones", t.milestones},
                  {"repoCommits", t.repoCommits}};
        if (t.currentSession)
            o["currentSession"] = *t.currentSession;
        if (t.currentBranch)
            o["currentBranch"] = *t.currentBranch;
        if (t.repoSince)
            o["repoSince"] = storable(*t.repoSince);
        trees.push_back(std::move(o));
    }
    return json{{"trees", std::move(trees)}};
}

std::optional<Bonsai> decodeBonsai(const json& t)
{
    try {
        if (!t.is_object())
            return std::nullopt;
        Bonsai b;
        b.project = text(required(t, "project"));
        b.seed = seedValue(required(t, "seed"));
        const auto species = parseBonsaiSpecies(text(required(t, "species")));
        const auto form = parseBonsaiForm(text(required(t, "form")));
        if (!species || !form)
            return std::nullopt;
        b.species = *species;
        b.form = *form;
        b.pot = integer(required(t, "pot"));
        if (const json* v = optional(t, "branches"))
            for (const json& br : array(*v)) {
                if (!br.is_object())
                    return std::nullopt;
                b.branches.push_back({number(required(br, "side")), integer(required(br, "edits")),
                                      integer(required(br, "blooms")), integer(required(br, "fruit"))});
            }
        if (const json* v = optional(t, "sessions"))
            b.sessions = integer(*v);
        if (const json* v = optional(t, "minutes"))
            b.minutes = number(*v);
        if (const json* v = optional(t, "firstSeen"))
            b.firstSeen = number(*v);
        if (const json* v = optional(t, "lastSeen"))
            b.lastSeen = number(*v);
        if (const json* v = optional(t, "currentSession"))
            b.currentSession = text(*v);
        if (const json* v = optional(t, "currentBranch")) {
            const std::int64_t i = integer(*v);
            if (i >= 0 && i < static_cast<std::int64_t>(b.branches.size()))
                b.currentBranch = i;
        }
        if (const json* v = optional(t, "milestones"))
            for (const json& m : array(*v))
                b.milestones.push_back(text(m));
        if (const json* v = optional(t, "repoCommits"))
            b.repoCommits = integer(*v);
        if (const json* v = optional(t, "repoSince"))
            b.repoSince = number(*v);
        return b;
    } catch (const Reject&) {
        return std::nullopt;
    }
}

std::optional<BonsaiBookRead> decodeBonsaiBook(const json& j)
{
    if (!j.is_object())
        return std::nullopt;
    const auto trees = j.find("trees");
    if (trees == j.end() || !trees->is_array())
        return std::nullopt;
    BonsaiBookRead read;
    for (const json& t : *trees) {
        auto tree = decodeBonsai(t);
        if (!tree) {
            ++read.skipped;
            continue;
        }
        read.book.trees.push_back(std::move(*tree));
    }
    return read;
}
