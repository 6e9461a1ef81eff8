#pragma once
// The stored forms of the companions' records: the bonds, the focus log, the
// focus garden and the daily snack, a species' chat history, the window boxes
// made each day and the quest board's steps (their keys are in
// StoredKeys.h). Each decoder reads its record entry by entry through
// `entries`, so one entry that does not read costs only itself, and throws
// StrictJson::Reject only when the value cannot be read at all (see
// Records::readEntries).

#include "Care/Care.h"
#include "Care/CompanionText.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Records {
class Entries;
}  // namespace Records

// The user's bond with one species.
struct BondRecord {
    std::int64_t days = 0;
    std::int64_t pets = 0;
    std::int64_t pokes = 0;
    std::int64_t focus = 0;
    double hours = 0;
    std::string lastDay;
    std::map<std::string, double> spots;
    bool operator==(const BondRecord&) const = default;
};
// By species id.
using BondRecords = std::map<std::string, BondRecord>;

struct QuestStep {
    std::string text;
    bool done = false;
    // Seconds since 1 January 2001 (UTC) when ticked off.
    std::optional<double> doneAt;
    bool operator==(const QuestStep&) const = default;
};

namespace Records {

// Every member written; on reading each member may be missing (its default).
// A member of the wrong type (or a spot that is no number) keeps its default
// and is counted, and so is a record that is no object, skipped whole; a
// value that is not an object reads as nothing.
struct BondsRead {
    BondRecords records;
    std::int64_t skipped = 0;
};
nlohmann::json encodeBonds(const BondRecords& records);
std::optional<BondsRead> decodeBonds(const nlohmann::json& stored);

// Each day, and the count of sessions, read on its own.
FocusLog decodeFocusLog(const nlohmann::json& raw, Entries& entries);
nlohmann::json encodeFocusLog(const FocusLog& log);
// Plant by plant; a lifetime count that does not read is the plants kept.
FocusGarden decodeFocusGarden(const nlohmann::json& raw, Entries& entries);
nlohmann::json encodeFocusGarden(const FocusGarden& garden);
DailyCare decodeDailyCare(const nlohmann::json& raw, Entries& entries);
nlohmann::json encodeDailyCare(const DailyCare& care);

// Message by message.
std::vector<CompanionText::Message> decodeChatHistory(const nlohmann::json& raw, Entries& entries);
nlohmann::json encodeChatHistory(const std::vector<CompanionText::Message>& messages);

// The count of each craft made on each local day ("yyyy-MM-dd"), read count
// by count.
using CreationDays = std::map<std::string, std::map<std::string, std::int64_t>>;
CreationDays decodeCreations(const nlohmann::json& raw, Entries& entries);
nlohmann::json encodeCreations(const CreationDays& days);

// Step by step.
std::vector<QuestStep> decodeQuestSteps(const nlohmann::json& raw, Entries& entries);
nlohmann::json encodeQuestSteps(const std::vector<QuestStep>& steps);

}  // namespace Records
