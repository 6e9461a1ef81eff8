#include "Store/SessionRecord.h"

#include "ArtRNG.h"
#include "Bonsai/BonsaiRecord.h"
#include "Engine/StrictJson.h"
#include "Store/Records.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using json = nlohmann::json;

std::string SessionRecord::duration(double seconds)
{
    const double whole = std::trunc(seconds / 60);
    if (!(whole >= 1))
        return "under a minute";
    const auto m = static_cast<std::int64_t>(std::min(whole, 1e15));
    if (m <= 59)
        return std::to_string(m) + " min";
    std::string text = std::to_string(m / 60) + " h";
    if (m % 60 != 0)
        text += " " + std::to_string(m % 60) + " min";
    return text;
}

double SessionRecord::length(double now) const { return ended.value_or(now) - started - paused; }

bool SessionRecord::worthRecapping(double now) const
{
    std::int64_t edits = 0;
    for (const Minute& m : minutes)
        edits += m.edits;
    if (edits > 9)
        return true;
    return !tasks.empty() && length(now) >= 900;
}

std::optional<Postcard> SessionRecord::postcard(double now) const
{
    std::int64_t edits = 0;
    std::int64_t activity = 0;
    for (const Minute& m : minutes) {
        edits += m.edits;
        activity += m.edits + m.tools;
    }
    if (minutes.empty() || activity < 1)
        return std::nullopt;
    const auto counted = [](std::int64_t n, const std::string& one, const std::string& many) {
        return n == 1 ? "1 " + one : std::to_string(n) + " " + many;
    };
    std::vector<std::string> parts;
    const double end = ended.value_or(now);
    const double seconds = length(now);
    if (seconds < 90)
        parts.emplace_back("a minute");
    else
        parts.push_back(std::to_string(static_cast<std::int64_t>(std::round(seconds / 60))) + " min");
    if (edits > 0)
        parts.push_back(counted(edits, "edit", "edits"));
    const auto taskCount = static_cast<std::int64_t>(tasks.size());
    if (taskCount > 0)
        parts.push_back(counted(taskCount, "task done", "tasks done"));
    if (!testsFailed.empty() && (testsPassed.empty() || testsPassed.back() < testsFailed.back()))
        parts.emplace_back("tests still failing");
    else if (!testsPassed.empty())
        parts.emplace_back("tests passing");
    if (taskCount == 0 && edits == 0)
        parts.push_back(std::to_string(activity) + " look" + (activity == 1 ? "" : "s") + " around");
    if (helpers > 0)
        parts.push_back(counted(helpers, "helper", "helpers"));
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " · ") + part;
    return Postcard{project, text, end, false};
}

namespace {
// The branch a session just sprouted or took up.
BonsaiBranch* sampleBranch(Bonsai& tree)
{
    if (tree.currentBranch && *tree.currentBranch >= 0 &&
        *tree.currentBranch < static_cast<std::int64_t>(tree.branches.size()))
        return &tree.branches[static_cast<std::size_t>(*tree.currentBranch)];
    return tree.branches.empty() ? nullptr : &tree.branches.back();
}

void sampleSet(Bonsai& tree, std::int64_t edits, std::int64_t blooms, std::int64_t fruit)
{
    if (BonsaiBranch* b = sampleBranch(tree)) {
        b->edits = edits;
        b->blooms = blooms;
        b->fruit = fruit;
    }
}
}  // namespace

std::pair<SessionRecord, Bonsai> SessionRecord::sample(const std::string& project, double now)
{
    Bonsai tree = Bonsai::planted(project, now - 777600);
    const double first = tree.firstSeen;
    const std::int64_t edits[3] = {31, 18, 12};
    const std::int64_t blooms[3] = {2, 1, 1};
    for (int i = 0; i < 3; ++i) {
        tree.startSession("sample" + std::to_string(i), first + 7200.0 * i);
        sampleSet(tree, edits[i], blooms[i], 0);
    }
    if (!tree.branches.empty())
        tree.branches.front().fruit = 1;

    SessionRecord r;
    r.session = "sample";
    r.project = project;
    r.started = now - 2880;
    r.ended = now;
    r.before = tree;
    ArtRNG rng(0x9E3779B97F4A7C15ULL);
    std::int64_t total = 0;
    for (int i = 0; i < 49; ++i) {
        const double factor = i < 4 ? 0.4 : i <= 21 ? 1.0 : i <= 29 ? 0.3 : 1.0;
        Minute m;
        m.edits = static_cast<std::int64_t>(std::round(rng.next() * 4 * factor));
        m.tools = static_cast<std::int64_t>(std::round(rng.next() * 3 + (i < 4 ? 3 : 0)));
        m.fails = i == 20 || i == 27 ? 1 : 0;
        total += m.edits;
        r.minutes.push_back(m);
    }
    r.tasks = {12, 33, 47};
    r.testsPassed = {31, 44};
    r.testsFailed = {20};
    r.helpers = 2;
    r.attention = 1;

    Bonsai after = tree;
    after.startSession("sample-live", now - 2880);
    sampleSet(after, total, 3, 2);
    return {r, after};
}

std::int64_t SessionRecord::minuteIndex(double t) const
{
    const double m = std::trunc((t - started - paused) / 60);
    if (!(m > 0))
        return 0;
    return static_cast<std::int64_t>(std::min(m, 1440.0));
}

SessionRecord::Minute& SessionRecord::minute(std::int64_t m)
{
    if (static_cast<std::int64_t>(minutes.size()) < m + 1)
        minutes.resize(static_cast<std::size_t>(m + 1));
    return minutes[static_cast<std::size_t>(m)];
}

json encodeSessionRecord(const SessionRecord& r)
{
    json minutes = json::array();
    for (const auto& m : r.minutes)
        minutes.push_back({{"edits", m.edits}, {"tools", m.tools}, {"fails", m.fails}});
    json j = {{"session", r.session},          {"project", r.project},
              {"started", StrictJson::storable(r.started)},
              {"minutes", minutes},            {"tasks", r.tasks},
              {"testsPassed", r.testsPassed},  {"testsFailed", r.testsFailed},
              {"helpers", r.helpers},          {"attention", r.attention}};
    if (r.ended)
        j["ended"] = StrictJson::storable(*r.ended);
    if (r.paused != 0)
        j["paused"] = StrictJson::storable(r.paused);
    if (r.before) {
        BonsaiBook one;
        one.trees.push_back(*r.before);
        j["before"] = encodeBonsaiBook(one).at("trees").at(0);
    }
    return j;
}

std::optional<SessionRecord> decodeSessionRecord(const json& j)
{
    using namespace StrictJson;
    try {
        object(j);
        SessionRecord r;
        r.session = text(required(j, "session"));
        r.project = text(required(j, "project"));
        r.started = number(required(j, "started"));
        if (const json* e = optional(j, "ended"))
            r.ended = number(*e);
        if (const json* paused = optional(j, "paused")) {
            r.paused = number(*paused);
            if (!(r.paused >= 0))
                return std::nullopt;
        }
        if (const json* b = optional(j, "before")) {
            r.before = decodeBonsai(*b);
            if (!r.before)
                return std::nullopt;
        }
        r.minutes = arrayOf(required(j, "minutes"), [](const json& m) {
            object(m);
            return SessionRecord::Minute{integer(required(m, "edits")), integer(required(m, "tools")),
                                         integer(required(m, "fails"))};
        });
        r.tasks = arrayOf(required(j, "tasks"), integer);
        r.testsPassed = arrayOf(required(j, "testsPassed"), integer);
        r.testsFailed = arrayOf(required(j, "testsFailed"), integer);
        r.helpers = integer(required(j, "helpers"));
        r.attention = integer(required(j, "attention"));
        return r;
    } catch (const Reject&) {
        return std::nullopt;
    }
}

std::vector<SessionRecord> Records::decodeSessions(const json& raw, Entries& entries)
{
    return entries.elements(raw, [](const json& e) {
        auto r = decodeSessionRecord(e);
        if (!r)
            throw StrictJson::Reject{};
        return std::move(*r);
    });
}

json Records::encodeSessions(const std::vector<SessionRecord>& records)
{
    json list = json::array();
    for (const SessionRecord& r : records)
        list.push_back(encodeSessionRecord(r));
    return list;
}
