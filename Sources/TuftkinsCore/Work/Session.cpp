// The acted-out coding session and the agent's plan and context: what a
// coding worker does as the agent's hook events arrive.

#include "Engine/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

// How far along a shelf from its window-side end a worker lands.
constexpr double sessionLandingOffset = 146;

bool startsWithMCP(std::string_view name) { return name.starts_with("mcp__"); }

// Free to show a pose: standing on something, not in the air, dragged,
// flying or floating.
bool sessionCanPose(const Creature& c) { return c.isGrounded(); }

bool codingAt(const Creature& c, Job::Phase phase)
{
    return c.job && c.job->kind == Job::Kind::claude && c.job->phase == phase;
}

}  // namespace

ClaudeTool claudeToolFrom(std::string_view n)
{
    static constexpr std::array<std::pair<std::string_view, ClaudeTool>, 18> table{{
        {"Edit", ClaudeTool::build},      {"Write", ClaudeTool::build},     {"MultiEdit", ClaudeTool::build},
        {"NotebookEdit", ClaudeTool::build}, {"Read", ClaudeTool::look},    {"Grep", ClaudeTool::look},
        {"Glob", ClaudeTool::look},       {"LS", ClaudeTool::look},         {"NotebookRead", ClaudeTool::look},
        {"Bash", ClaudeTool::run},        {"BashOutput", ClaudeTool::run},  {"KillShell", ClaudeTool::run},
        {"WebFetch", ClaudeTool::web},    {"WebSearch", ClaudeTool::web},   {"Task", ClaudeTool::spawn},
        {"Agent", ClaudeTool::spawn},     {"TodoWrite", ClaudeTool::plan},  {"", ClaudeTool::other},
    }};
    if (!n.empty())
        for (const auto& [toolName, tool] : table)
            if (toolName == n)
                return tool;
    return startsWithMCP(n) ? ClaudeTool::web : ClaudeTool::other;
}

// ---- World: the acted-out coding session ----

void World::claudeTool(std::int64_t workerID, ClaudeTool tool, const std::string& toolName)
{
    Creature* c = creature(workerID);
    if (!c || !c->job || c->job->phase == Job::Phase::leaving)
        return;
    Job& job = *c->job;
    job.lastTool = tool;
    job.lastToolName = toolName;
    job.needsYouSince.reset();
    job.needsYou = false;
    job.resting = false;
    job.lastToolTime = clock;
    job.beats += 1;
    switch (tool) {
    case ClaudeTool::look: claudeEvents.push_back(ClaudeWorkEvent::Look{c->id}); break;
    case ClaudeTool::run:
        claudeEvents.push_back(ClaudeWorkEvent::Run{c->id});
        if (job.duckOut)
            duckAfterSuccess(*c, job);
        break;
    case ClaudeTool::web: claudeEvents.push_back(ClaudeWorkEvent::Web{c->id}); break;
    case ClaudeTool::spawn:
        job.helpers = std::min<std::int64_t>(job.helpers + 1, 6);
        claudeEvents.push_back(ClaudeWorkEvent::HelperJoined{c->id, job.helpers});
        break;
    case ClaudeTool::plan: claudeEvents.push_back(ClaudeWorkEvent::Plan{c->id}); break;
    case ClaudeTool::other: break;
    case ClaudeTool::build: {
        job.failStreak = 0;
        job.blocks += 1;
        const std::int64_t blocks = job.blocks;
        if (job.label)
            bonsaiGrow(*job.label, BonsaiPart::leaf, 1);
        rebuildAttached();
        claudeEvents.push_back(ClaudeWorkEvent::PlacedBlock{workerID, blocks});
        // The rebuild may not touch creatures, but look the worker up again
        // rather than trust a pointer across it.
        if (Creature* w = creature(workerID); w && sessionCanPose(*w) && !w->isDozingAtWork())
            w->enter(Activity::special, std::min(w->animationLength(Activity::special), 0.7));
        break;
    }
    }
}

void World::claudeToolFailed(std::int64_t workerID, bool tests)
{
    Creature* c = creature(workerID);
    if (!c || !c->job)
        return;
    Job& job = *c->job;
    job.failStreak += 1;
    job.resting = false;
    job.lastToolTime = clock;
    const bool third = job.failStreak >= 3;
    job.weather = third || tests ? SessionWeather::storm : SessionWeather::rain;
    job.weatherUntil = clock + (third ? 40 : 22);
    claudeEvents.push_back(ClaudeWorkEvent::Weather{c->id, job.weather});
    if (job.failStreak >= 2 && !job.duckOut) {
        job.duckOut = true;
        gardenEvents.push_back(GardenEvent::DuckOut{c->id});
    }
    if (tests)
        testMood = std::clamp(testMood - 0.25, -1.0, 1.0);
    if (sessionCanPose(*c) && !c->isDozingAtWork())
        c->enter(Activity::dizzy, 1.2);
}

void World::claudeTestsPassed(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job)
        return;
    Job& job = *c->job;
    job.failStreak = 0;
    job.weather = SessionWeather::sunny;
    job.weatherUntil = clock + 14;
    claudeEvents.push_back(ClaudeWorkEvent::Weather{c->id, SessionWeather::sunny});
    if (job.duckOut)
        duckAfterSuccess(*c, job);
    testMood = std::clamp(testMood + 0.25, -1.0, 1.0);
    if (job.label)
        bonsaiGrow(*job.label, BonsaiPart::fruit, 1);
    if (Creature* w = creature(workerID); w && sessionCanPose(*w))
        startDance(*w, 2.5, false);
}

void World::labelJob(std::int64_t workerID, const std::string& label)
{
    Creature* c = creature(workerID);
    if (!c || !c->job)
        return;
    c->job->label = label;
    c->job->needsYou = false;
    c->job->lastToolTime = clock;
}

void World::claudeHelperDone(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job || c->job->helpers <= 0)
        return;
    c->job->helpers -= 1;
    claudeEvents.push_back(ClaudeWorkEvent::HelperLeft{c->id, c->job->helpers});
}

void World::claudeCompact(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job)
        return;
    Job& job = *c->job;
    c->workPose = "crouch";
    job.poseTimer = 4;
    if (job.label && std::any_of(bonsaiPlacements.begin(), bonsaiPlacements.end(),
                                 [&](const BonsaiPlacement& p) { return p.project == *job.label; }))
        bonsaiEvents.push_back(BonsaiEvent::Shed{*job.label});
    if (job.contextPct)
        job.contextPct = std::min<std::int64_t>(*job.contextPct, 8);
    planEvents.push_back(ClaudePlanEvent::Unpacked{c->id});
}

void World::claudeRest(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job || c->job->kind != Job::Kind::claude)
        return;
    if (c->job->phase == Job::Phase::travel || c->job->phase == Job::Phase::working)
        c->job->resting = true;
}

void World::claudeReopen(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job || c->job->kind != Job::Kind::claude || c->job->phase != Job::Phase::finished)
        return;
    Job& job = *c->job;
    // Back at its box as the work loop puts it: a worker that wandered off
    // while it lingered finds its way back first.
    job.phase = Job::Phase::working;
    job.finishedAt.reset();
    job.resting = false;
    job.needsYou = false;
    job.poseTimer = 0;
    job.lastToolTime = clock;
}

void World::claudeGoodbye(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c)
        return;
    planEvents.push_back(ClaudePlanEvent::Goodbye{c->id});
    c->carrying = "lantern";
    c->lanternUntil = clock + 90;
    c->headingHome = true;
    if (!sessionCanPose(*c))
        return;
    if (cursor)
        c->facing = cursor->x > c->pos.x ? 1 : -1;
    c->enter(Activity::wave, 1.6);
}

void World::hurryClaudeWorker(const std::string& project)
{
    for (const auto& owned : creatures) {
        Creature& c = *owned;
        if (!c.job || c.job->kind != Job::Kind::claude || c.job->label != project ||
            c.job->phase != Job::Phase::travel)
            continue;
        if (!c.job->shelfSide)
            return;
        const double side = *c.job->shelfSide;
        const auto shelf = jobShelf(*c.job, c.id);
        if (!shelf || !c.job->shelfSide)
            return;
        const Vec2 land{side * sessionLandingOffset + (side > 0 ? shelf->minX + 6 : shelf->maxX - 6), shelf->y};
        // Short of the landing point on the side it comes from, below the shelf.
        const double approach = c.pos.x <= land.x ? -1 : 1;
        double y = shelf->y - 90;
        for (const Rect& s : screens)
            if (s.x <= land.x && land.x <= s.maxX() && s.y <= land.y && land.y <= s.maxY())
                y = std::max(y, s.y);
        c.pos = {land.x + approach * 70, y};
        startFloat(c, land, Ride::dandelion);
        return;
    }
}

void World::moveClaudeSession(std::int64_t workerID, const std::string& project, std::int64_t window)
{
    Creature* c = creature(workerID);
    if (!c || !windows.contains(window) || !c->job || c->job->kind != Job::Kind::claude ||
        c->job->windowID == window)
        return;
    Job& job = *c->job;
    const auto oldShelf = job.shelfSide ? jobShelf(job, c->id) : std::nullopt;
    const bool onShelf = oldShelf && c->groundOwner == oldShelf->ownerID;
    const bool working = job.phase == Job::Phase::working;
    job.windowID = window;
    job.shelfSide = shelfSideFor(window, c->pos.x, c->id);
    job.lastShelfMinX.reset();
    job.lastShelfY.reset();
    if (const auto it = liveBonsai.find(project); it != liveBonsai.end())
        it->second.windowID = window;
    rebuildAttached();
    bonsaiEvents.push_back(BonsaiEvent::Moved{project, true});
    c = creature(workerID);
    if (!c || !c->job || !(onShelf || working) || !c->job->shelfSide)
        return;
    const auto shelf = jobShelf(*c->job, c->id);
    if (!shelf || !c->job->shelfSide)
        return;
    const double side = *c->job->shelfSide;
    c->job->phase = Job::Phase::travel;
    startFloat(*c, {side * sessionLandingOffset + (side > 0 ? shelf->minX + 6 : shelf->maxX - 6), shelf->y},
               Ride::dandelion);
}

void World::celebrateAround(std::optional<std::int64_t> around)
{
    Creature* centre = around ? creature(*around) : nullptr;
    if (!centre) {
        if (creatures.empty())
            return;
        centre = creatures.front().get();
    }
    if (sessionCanPose(*centre))
        startDance(*centre, 3.2, true);
    const Vec2 at = centre->pos;
    for (const auto& other : creatures) {
        Creature& c = *other;
        if (&c == centre || !sessionCanPose(c) || !isFree(c))
            continue;
        if (std::abs(c.pos.x - at.x) <= 500 && std::abs(c.pos.y - at.y) <= 200)
            startDance(c, 3, false);
    }
}

void World::requestReview(std::int64_t workerID) { jobNeedsAttention(workerID); }

std::optional<ClaudeMood> World::claudeMood(const Creature& c) const
{
    if (!codingAt(c, Job::Phase::working))
        return std::nullopt;
    if (c.job->needsYou)
        return ClaudeMood::waiting;
    const double quiet = clock - c.job->lastToolTime;
    if (quiet > 4 && quiet < 150)
        return ClaudeMood::thinking;
    return std::nullopt;
}

std::optional<std::string> World::heldProp(const Creature& c) const
{
    if (!codingAt(c, Job::Phase::working) || c.job->needsYou || clock - c.job->lastToolTime >= 3.5)
        return std::nullopt;
    const std::string& n = c.job->lastToolName;
    if (n == "Read" || n == "NotebookRead")
        return "book";
    if (n == "Grep" || n == "Glob" || n == "LS")
        return "magnifier";
    if (n == "WebFetch" || n == "WebSearch" || startsWithMCP(n))
        return "telescope";
    if (n == "Edit" || n == "Write" || n == "MultiEdit" || n == "NotebookEdit")
        return "trowel";
    if (n == "Test")
        return "clover";
    if (n == "TodoWrite")
        return "list";
    return std::nullopt;
}

void World::updateClaudeCompanions()
{
    for (const auto& owned : creatures) {
        Creature& c = *owned;
        if (c.lanternUntil) {
            const bool perched = c.groundOwner && ((*c.groundOwner >= -430011 && *c.groundOwner <= -430001) ||
                                                   (*c.groundOwner >= -431999 && *c.groundOwner <= -431000));
            if (clock > *c.lanternUntil || perched || c.homeUntil) {
                c.lanternUntil.reset();
                if (c.carrying == "lantern")
                    c.carrying.reset();
            }
        }
        if (!codingAt(c, Job::Phase::working))
            continue;
        Job& job = *c.job;
        if (!job.needsYou) {
            job.needsYouSince.reset();
            continue;
        }
        if (!job.needsYouSince)
            job.needsYouSince = clock;
        if (clock - *job.needsYouSince > 180 && clock - job.lastKnock > 240 && sessionCanPose(c)) {
            job.lastKnock = clock;
            planEvents.push_back(ClaudePlanEvent::Knocked{c.id});
            c.enter(Activity::special, std::min(c.animationLength(Activity::special), 0.9));
        }
    }
}

bool World::headHome(Creature& c)
{
    if (!c.headingHome)
        return false;
    c.headingHome = false;
    if (compact())
        return false;
    if (c.job && c.job->phase != Job::Phase::leaving)
        return false;
    if (notchHomeShowing()) {
        startExpedition(c, ExpeditionGoal::Notch{});
        return true;
    }
    if (!topCornerPerches())
        return false;
    const auto perches = compactPerches();
    if (perches.empty())
        return false;
    const Surface& perch = perches.front();
    startFloat(c, {(perch.minX + perch.maxX) / 2, perch.y}, Ride::dandelion);
    return true;
}

// ---- World: the agent's plan and context ----

void World::claudePlan(std::int64_t workerID, std::int64_t total, std::int64_t done)
{
    Creature* c = creature(workerID);
    if (!c || !c->job || c->job->kind != Job::Kind::claude)
        return;
    Job& job = *c->job;
    const std::int64_t t = std::clamp<std::int64_t>(total, 0, 30);
    const std::int64_t d = std::clamp<std::int64_t>(std::min(t, done), 0, t);
    if (t != job.planTotal) {
        job.planTotal = t;
        planEvents.push_back(ClaudePlanEvent::PlanSet{c->id, t});
    }
    if (d > job.planDone) {
        for (std::int64_t i = job.planDone; i < d; ++i)
            planEvents.push_back(ClaudePlanEvent::StepDone{c->id, i});
        if (sessionCanPose(*c) && c->activity != Activity::work)
            c->enter(Activity::special, std::min(c->animationLength(Activity::special), 0.4));
    }
    const bool wasComplete = job.planTotal >= 1 && job.planDone >= job.planTotal;
    job.planDone = d;
    if (total >= 1 && done >= t && !wasComplete)
        planEvents.push_back(ClaudePlanEvent::PlanComplete{c->id});
}

void World::claudeContext(std::int64_t workerID, std::int64_t pct)
{
    Creature* c = creature(workerID);
    if (!c || !c->job || c->job->kind != Job::Kind::claude)
        return;
    Job& job = *c->job;
    const auto before = job.contextPct;
    job.contextPct = std::clamp<std::int64_t>(pct, 0, 100);
    if (before && *before > 84)
        return;
    if (pct <= 84)
        return;
    planEvents.push_back(ClaudePlanEvent::ContextFilling{c->id, pct});
    if (sessionCanPose(*c))
        c->enter(Activity::yawn, c->animationLength(Activity::yawn));
}
