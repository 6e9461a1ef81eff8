#include "Bonsai/BonsaiRecord.h"
#include "Engine/StrictJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

using nlohmann::json;

using namespace StrictJson;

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
        b.seed = unsignedInteger(required(t, "seed"));
        const auto species = parseBonsaiSpecies(text(required(t, "species")));
        const auto form = parseBonsaiForm(text(required(t, "form")));
        if (!species || !form)
            return std::nullopt;
        b.species = *species;
        b.form = *form;
        b.pot = integer(required(t, "pot"));
        if (const json* v = optional(t, "branches", true))
            b.branches = arrayOf(*v, [](const json& br) {
                object(br);
                return BonsaiBranch{number(required(br, "side")), integer(required(br, "edits")),
                                    integer(required(br, "blooms")), integer(required(br, "fruit"))};
            });
        if (const json* v = optional(t, "sessions", true))
            b.sessions = integer(*v);
        if (const json* v = optional(t, "minutes", true))
            b.minutes = number(*v);
        if (const json* v = optional(t, "firstSeen", true))
            b.firstSeen = number(*v);
        if (const json* v = optional(t, "lastSeen", true))
            b.lastSeen = number(*v);
        if (const json* v = optional(t, "currentSession", true))
            b.currentSession = text(*v);
        if (const json* v = optional(t, "currentBranch", true)) {
            const std::int64_t i = integer(*v);
            if (i >= 0 && i < static_cast<std::int64_t>(b.branches.size()))
                b.currentBranch = i;
        }
        if (const json* v = optional(t, "milestones", true))
            b.milestones = arrayOf(*v, text);
        if (const json* v = optional(t, "repoCommits", true))
            b.repoCommits = integer(*v);
        if (const json* v = optional(t, "repoSince", true))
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
