#include "Office/Office.h"
#include "Engine/EnumTexts.h"

#include "Engine/World.h"

#include <array>
#include <utility>

namespace {

constexpr EnumTexts<OfficeRoom, 7> roomTexts({
    {OfficeRoom::workshop, "workshop"},
    {OfficeRoom::railroad, "railroad"},
    {OfficeRoom::aquarium, "aquarium"},
    {OfficeRoom::postOffice, "postOffice"},
    {OfficeRoom::factory, "factory"},
    {OfficeRoom::board, "board"},
    {OfficeRoom::farm, "farm"},
});

constexpr EnumTexts<OfficeEvent::Severity, 4> severityTexts({
    {OfficeEvent::Severity::info, "info"},
    {OfficeEvent::Severity::good, "good"},
    {OfficeEvent::Severity::warn, "warn"},
    {OfficeEvent::Severity::urgent, "urgent"},
});

}  // namespace

std::string_view rawValue(OfficeRoom room) { return roomTexts.text(room); }
std::optional<OfficeRoom> parseOfficeRoom(std::string_view text) { return roomTexts.parse(text); }
std::string_view rawValue(OfficeEvent::Severity severity) { return severityTexts.text(severity); }
std::optional<OfficeEvent::Severity> parseOfficeSeverity(std::string_view text) { return severityTexts.parse(text); }

const OfficeEvent& OfficeReaction::event() const
{
    return std::visit([](const auto& reaction) -> const OfficeEvent& { return reaction.event; }, value);
}

// ---- World: the office's roofs ----

void World::setOfficeRoofs(std::vector<Surface> roofs)
{
    // Carrying the creatures that stand on a moved roof comes with the
    // office's life in the world; for now the roofs are only walkable.
    officeRoofs = std::move(roofs);
    setSurfacesDirty();
}

std::vector<Creature*> World::onOffice()
{
    std::vector<Creature*> standing;
    for (const auto& c : creatures) {
        const bool onRoofOrBoard = c->groundOwner == officeRoofOwner || c->groundOwner == officeBoardOwner;
        const bool aloft = c->activity == Activity::airborne || c->activity == Activity::dragged ||
                           c->activity == Activity::fly || c->activity == Activity::float_;
        if (onRoofOrBoard && !aloft)
            standing.push_back(c.get());
    }
    return standing;
}

// ---- World: seams until creatures visit the office ----

// seam(office): no jump onto the roof until its world life is built.
std::optional<Vec2> World::officeVisit(Creature&)
{
    return std::nullopt;
}

// seam(office): nothing to offer until creatures use the roof.
void World::officeRoofChoices(Creature&, const Brain::Add&) {}

// seam(office): nothing to offer until creatures float to the roof.
void World::officeFloatChoice(Creature&, const Brain::Add&) {}

// seam(office): no float to the roof until its world life is built.
std::optional<std::int64_t> World::floatToOffice(Creature*)
{
    return std::nullopt;
}

// seam(office): nothing to do until creatures stand on the office.
void World::officeCheer() {}

// seam(office): no messenger until the office sends one.
std::optional<std::int64_t> World::officeMessenger()
{
    return std::nullopt;
}
