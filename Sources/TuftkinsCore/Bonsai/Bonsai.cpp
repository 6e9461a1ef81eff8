#include "Bonsai/Bonsai.h"

#include "Engine/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

struct SpeciesText {
    BonsaiSpecies species;
    std::string_view raw;
    std::string_view display;
    bool deciduous;
};

constexpr std::array<SpeciesText, 6> speciesTexts{{
    {BonsaiSpecies::pine, "pine", "Pine", false},
    {BonsaiSpecies::maple, "maple", "Maple", true},
    {BonsaiSpecies::cherry, "cherry", "Cherry", true},
    {BonsaiSpecies::juniper, "juniper", "Juniper", false},
    {BonsaiSpecies::wisteria, "wisteria", "Wisteria", true},
    {BonsaiSpecies::olive, "olive", "Olive", false},
}};

struct FormText {
    BonsaiForm form;
    std::string_view raw;
    std::string_view display;
};

constexpr std::array<FormText, 4> formTexts{{
    {BonsaiForm::upright, "upright", "formal upright"},
    {BonsaiForm::informal, "informal", "informal upright"},
    {BonsaiForm::windswept, "windswept", "windswept"},
    {BonsaiForm::cascade, "cascade", "cascade"},
}};

const SpeciesText& textOf(BonsaiSpecies species) { return speciesTexts[static_cast<std::size_t>(species)]; }
const FormText& textOf(BonsaiForm form) { return formTexts[static_cast<std::size_t>(form)]; }

template <class Member>
std::int64_t sumOver(const std::vector<BonsaiBranch>& branches, Member member)
{
    std::int64_t total = 0;
    for (const auto& branch : branches)
        total += branch.*member;
    return total;
}

// The branch with the fewest edits, the first on ties; -1 without branches.
std::int64_t leastGrownBranch(const std::vector<BonsaiBranch>& branches)
{
    std::int64_t best = -1;
    for (std::size_t i = 0; i < branches.size(); ++i)
        if (best < 0 || branches[i].edits < branches[static_cast<std::size_t>(best)].edits)
            best = static_cast<std::int64_t>(i);
    return best;
}

}  // namespace

std::string_view rawValue(BonsaiSpecies species) { return textOf(species).raw; }
std::string_view name(BonsaiSpecies species) { return textOf(species).display; }
bool deciduous(BonsaiSpecies species) { return textOf(species).deciduous; }

std::optional<BonsaiSpecies> parseBonsaiSpecies(std::string_view text)
{
    for (const auto& entry : speciesTexts)
        if (entry.raw == text)
            return entry.species;
    return std::nullopt;
}

std::string_view rawValue(BonsaiForm form) { return textOf(form).raw; }
std::string_view name(BonsaiForm form) { return textOf(form).display; }

std::optional<BonsaiForm> parseBonsaiForm(std::string_view text)
{
    for (const auto& entry : formTexts)
        if (entry.raw == text)
            return entry.form;
    return std::nullopt;
}

std::string_view name(BonsaiPart part)
{
    switch (part) {
    case BonsaiPart::leaf: return "leaf";
    case BonsaiPart::bloom: return "bloom";
    case BonsaiPart::fruit: return "fruit";
    }
    return "leaf";
}

std::uint64_t Bonsai::hash(std::string_view text)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char ch : text) {
        h ^= static_cast<unsigned char>(ch);
        h *= 0x100000001b3ull;
    }
    return h;
}

Bonsai Bonsai::planted(std::string project, double now)
{
    Bonsai tree;
    tree.seed = hash(project);
    tree.project = std::move(project);
    tree.species = speciesTexts[tree.seed % speciesTexts.size()].species;
    tree.form = formTexts[(tree.seed >> 8) & 3].form;
    tree.pot = static_cast<std::int64_t>((tree.seed >> 16) & 3);
    tree.firstSeen = now;
    tree.lastSeen = now;
    return tree;
}

double Bonsai::stature() const
{
    const double a = std::log2(static_cast<double>(edits()) + 1) * 0.65 / 8.6;
    const double b = static_cast<double>(std::min<std::int64_t>(sessions, 12)) * 0.2 / 12;
    const double c = std::min(std::log2(static_cast<double>(repoCommits) + 1) / 10, 1.0) * 0.15;
    return std::min(c + (b + a), 1.0);
}

double Bonsai::ageDays(double now) const { return std::max(0.0, now - plantedAt()) / 86400; }

bool Bonsai::startSession(const std::string& id, double now, bool countedBefore)
{
    lastSeen = now;
    const auto count = static_cast<std::int64_t>(branches.size());
    if (currentSession == id && currentBranch && *currentBranch >= 0 && *currentBranch < count)
        return false;
    currentSession = id;
    if (countedBefore && count > 0) {
        if (!currentBranch || *currentBranch < 0 || *currentBranch >= count)
            currentBranch = leastGrownBranch(branches);
        return false;
    }
    ++sessions;
    if (count < maxBranches) {
        const double side = form == BonsaiForm::windswept ? leanSide() : (count % 2 == 0 ? 1.0 : -1.0);
        branches.push_back(BonsaiBranch{side, 0, 0, 0});
        currentBranch = count;
        return true;
    }
    currentBranch = leastGrownBranch(branches);
    return false;
}

std::optional<std::int64_t> Bonsai::growthBranch() const
{
    if (currentBranch && *currentBranch >= 0 && *currentBranch < static_cast<std::int64_t>(branches.size()))
        return currentBranch;
    const std::int64_t least = leastGrownBranch(branches);
    if (least < 0)
        return std::nullopt;
    return least;
}

std::int64_t Bonsai::edits() const { return sumOver(branches, &BonsaiBranch::edits); }
std::int64_t Bonsai::blooms() const { return sumOver(branches, &BonsaiBranch::blooms); }
std::int64_t Bonsai::fruit() const { return sumOver(branches, &BonsaiBranch::fruit); }

double Bonsai::plantedAt() const { return repoSince ? std::min(firstSeen, *repoSince) : firstSeen; }

std::optional<Bonsai> BonsaiBook::operator[](std::string_view project) const
{
    const auto at = index(project);
    if (!at)
        return std::nullopt;
    return trees[static_cast<std::size_t>(*at)];
}

std::optional<std::int64_t> BonsaiBook::index(std::string_view project) const
{
    for (std::size_t i = 0; i < trees.size(); ++i)
        if (trees[i].project == project)
            return static_cast<std::int64_t>(i);
    return std::nullopt;
}

// ---- World: the book and the queue ----

std::vector<BonsaiEvent> World::drainBonsaiEvents() { return std::exchange(bonsaiEvents, {}); }

void World::setNurserySide(double side)
{
    _nurserySide = side;
    rebuildAttached();
}

void World::loadBonsai(BonsaiBook book)
{
    bonsaiBook = std::move(book);
    // Nothing runs at launch: the next start of any session counts as new,
    // while growth keeps going to the branch of the last session.
    for (auto& tree : bonsaiBook.trees)
        tree.currentSession.reset();
    rebuildAttached();
}

void World::seedBonsai(Bonsai tree)
{
    std::erase_if(bonsaiBook.trees, [&](const Bonsai& t) { return t.project == tree.project; });
    bonsaiBook.trees.push_back(std::move(tree));
    rebuildAttached();
}

std::vector<Bonsai> World::restingTrees() const
{
    std::vector<Bonsai> resting;
    for (const auto& tree : bonsaiBook.trees)
        if (!liveBonsai.contains(tree.project))
            resting.push_back(tree);
    std::stable_sort(resting.begin(), resting.end(),
                     [](const Bonsai& a, const Bonsai& b) { return a.lastSeen > b.lastSeen; });
    return resting;
}

std::optional<BonsaiPlacement> World::bonsai(Vec2 at) const
{
    for (auto it = bonsaiPlacements.rbegin(); it != bonsaiPlacements.rend(); ++it) {
        const Rect& b = it->layout.bounds;
        const double s = it->scale;
        const double left = it->base.x + s * b.x;
        const double right = it->base.x + s * (b.x + b.w);
        const double bottom = it->base.y + s * b.y;
        const double top = it->base.y + s * (b.y + b.h);
        if (left <= at.x && at.x <= right && bottom <= at.y && at.y <= top)
            return *it;
    }
    return std::nullopt;
}

// ---- World: the lifecycle ----

namespace {

bool busy(const Creature& c)
{
    return c.activity == Activity::airborne || c.activity == Activity::dragged || c.activity == Activity::fly ||
           c.activity == Activity::float_;
}

struct MilestoneFamily {
    std::string_view id;
    std::string_view text;
    std::int64_t (*count)(const Bonsai&);
    std::initializer_list<std::int64_t> thresholds;
};

const std::array<MilestoneFamily, 3>& milestoneFamilies()
{
    static const std::array<MilestoneFamily, 3> families{{
        {"edits-", " edits", [](const Bonsai& t) { return t.edits(); }, {50, 100, 250, 500, 1000}},
        {"sessions-", " sessions", [](const Bonsai& t) { return t.sessions; }, {5, 10, 25, 50}},
        {"tasks-", " tasks finished", [](const Bonsai& t) { return t.blooms(); }, {25, 100, 250}},
    }};
    return families;
}

}  // namespace

void World::bonsaiStart(const std::string& project, const std::string& session, std::optional<std::int64_t> windowID,
                        std::optional<double> floorX, std::optional<std::int64_t> repoCommits,
                        std::optional<double> repoSince, bool countedBefore)
{
    const double now = wallClock;
    if (!bonsaiBook.index(project)) {
        bonsaiBook.trees.push_back(Bonsai::planted(project, now));
        bonsaiEvents.push_back(BonsaiEvent::Planted{project});
    }
    const auto index = *bonsaiBook.index(project);
    Bonsai& tree = bonsaiBook.trees[static_cast<std::size_t>(index)];
    if (repoCommits && *repoCommits > tree.repoCommits)
        tree.repoCommits = *repoCommits;
    if (repoSince && *repoSince > 0 && *repoSince < now)
        tree.repoSince = *repoSince;
    if (tree.startSession(session, now, countedBefore) && tree.currentBranch)
        bonsaiEvents.push_back(BonsaiEvent::Sprouted{project, *tree.currentBranch});
    checkMilestones(index);

    const bool wasLive = liveBonsai.contains(project);
    liveBonsai[project] = LiveBonsai{windowID, floorX};
    if (!wasLive)
        bonsaiEvents.push_back(BonsaiEvent::Moved{project, true});
    rebuildAttached();
}

void World::bonsaiGrow(const std::string& project, BonsaiPart part, std::int64_t count)
{
    if (count <= 0)
        return;
    const auto index = bonsaiBook.index(project);
    if (!index)
        return;
    Bonsai& tree = bonsaiBook.trees[static_cast<std::size_t>(*index)];
    const auto branchIndex = tree.growthBranch();
    if (!branchIndex)
        return;
    BonsaiBranch& branch = tree.branches[static_cast<std::size_t>(*branchIndex)];
    switch (part) {
    case BonsaiPart::leaf: branch.edits += count; break;
    case BonsaiPart::bloom: branch.blooms += count; break;
    case BonsaiPart::fruit: branch.fruit += count; break;
    }
    tree.lastSeen = wallClock;
    bonsaiEvents.push_back(BonsaiEvent::Grew{project, std::string(name(part)), *branchIndex});
    checkMilestones(*index);
    rebuildAttached();
}

void World::bonsaiEnd(const std::string& project)
{
    const auto index = bonsaiBook.index(project);
    if (!index)
        return;
    Bonsai& tree = bonsaiBook.trees[static_cast<std::size_t>(*index)];
    tree.endSession();
    tree.lastSeen = wallClock;
    if (liveBonsai.erase(project) > 0)
        bonsaiEvents.push_back(BonsaiEvent::Moved{project, false});
    rebuildAttached();
}

void World::checkMilestones(std::int64_t index)
{
    const Bonsai before = bonsaiBook.trees[static_cast<std::size_t>(index)];
    for (const MilestoneFamily& family : milestoneFamilies()) {
        const std::int64_t value = family.count(before);
        for (const std::int64_t threshold : family.thresholds) {
            if (value < threshold)
                continue;
            const std::string id = std::string(family.id) + std::to_string(threshold);
            if (std::find(before.milestones.begin(), before.milestones.end(), id) != before.milestones.end())
                continue;
            bonsaiBook.trees[static_cast<std::size_t>(index)].milestones.push_back(id);
            bonsaiEvents.push_back(
                BonsaiEvent::Milestone{before.project, std::to_string(threshold) + std::string(family.text)});
            const auto placement = std::find_if(bonsaiPlacements.begin(), bonsaiPlacements.end(),
                                                [&](const BonsaiPlacement& p) { return p.project == before.project; });
            if (placement == bonsaiPlacements.end())
                continue;
            const Vec2 base = placement->base;
            for (const auto& c : creatures) {
                if (c->job || !c->groundOwner || busy(*c))
                    continue;
                if (std::abs(c->pos.x - base.x) < 500 && std::abs(c->pos.y - base.y) < 300)
                    startDance(*c, rng.range(3, 5), false);
            }
        }
    }
}

void World::updateBonsai(double dt)
{
    if (liveBonsai.empty())
        return;
    const double minutes = dt / 60;
    for (const auto& c : creatures) {
        if (!c->job || c->job->kind != Job::Kind::claude || c->job->phase != Job::Phase::working || !c->job->label)
            continue;
        if (const auto index = bonsaiBook.index(*c->job->label))
            bonsaiBook.trees[static_cast<std::size_t>(*index)].minutes += minutes;
    }
}

// ---- World: climbing into trees ----

void World::bonsaiChoices(Creature& c, const Brain::Add& add)
{
    if (c.job || !c.groundOwner || busy(c))
        return;
    if (!isNight && !(c.energy < 0.5))
        return;
    const Surface* chosen = nullptr;
    double bestDistance = 0;
    for (const Surface& s : attachedSurfaces) {
        if (!OwnerRange::bonsaiTree.contains(s.ownerID))
            continue;
        const double rise = s.y - c.pos.y;
        if (!(rise > 20 && rise < maxJumpHeight))
            continue;
        const double distance = std::abs(s.minX + (s.maxX - s.minX) * 0.5 - c.pos.x);
        if (!(distance < 0.9 * maxJumpDistance))
            continue;
        if (!chosen || distance < bestDistance) {
            chosen = &s;
            bestDistance = distance;
        }
    }
    if (!chosen)
        return;
    const Surface pad = *chosen;
    add("climbTree", isNight ? 1.4 : 0.8, [this, &c, pad] {
        const double tx = std::min(pad.maxX - 8, std::max(pad.minX + (pad.maxX - pad.minX) * 0.5, pad.minX + 8));
        const double dy = pad.y - c.pos.y;
        const double rise = std::max(dy, 0.0) + 40;
        const double vy = std::sqrt(2 * gravity * rise);
        const double t = (vy + std::sqrt(std::max(vy * vy - 2 * gravity * dy, 0.0))) / gravity;
        c.pendingLaunch = {(tx - c.pos.x) / t, vy};
        c.enter(Activity::crouch, 0.16);
    });
}
