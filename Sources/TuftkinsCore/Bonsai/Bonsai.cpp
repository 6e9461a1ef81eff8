#include "Bonsai/Bonsai.h"

#include "Engine/World.h"

#include <algorithm>
#include <array>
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

// ---- World: seams until trees grow in the world ----

// seam(bonsai): nothing to do until sessions plant and sprout trees.
void World::bonsaiStart(const std::string&, const std::string&, std::optional<std::int64_t>, std::optional<double>,
                        std::optional<std::int64_t>, std::optional<double>) {}

// seam(bonsai): nothing to do until sessions grow trees.
void World::bonsaiGrow(const std::string&, BonsaiPart, std::int64_t) {}

// seam(bonsai): nothing to do until sessions plant and sprout trees.
void World::bonsaiEnd(const std::string&) {}

// seam(bonsai): nothing to do until trees award milestones.
void World::checkMilestones(std::int64_t) {}

// seam(bonsai): nothing to do until working time grows into trees.
void World::updateBonsai(double) {}

// seam(bonsai): nothing to do until trees and ledges are placed.
void World::rebuildAttached() {}

// seam(bonsai): no bracket until the nursery is laid out.
std::optional<Surface> World::nurseryBracket(std::int64_t) const
{
    return std::nullopt;
}

// seam(bonsai): nothing to offer until creatures climb trees.
void World::bonsaiChoices(Creature&, const Brain::Add&) {}
