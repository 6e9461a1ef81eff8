#include "Office/Office.h"
#include "Engine/EnumTexts.h"


#include <array>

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
std::string_view officeRoomTitle(OfficeRoom room) { return roomTexts.text(room); }

const OfficeEvent& OfficeReaction::event() const
{
    return std::visit([](const auto& reaction) -> const OfficeEvent& { return reaction.event; }, value);
}

