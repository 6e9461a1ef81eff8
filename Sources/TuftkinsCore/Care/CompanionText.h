#pragma once
// The text rules of the chat with a creature: the action tag of a reply, the
// keyword intents of the user's words, the message window sent with a new
// message, the system prompt and the built-in replies and moments used when
// there is no key or the call failed. Pure functions; the random picks take
// a number in [0, 1) from the caller.

#include "Care/Care.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CompanionText {

// The eight things a reply can ask the troupe to do.
inline constexpr std::array<std::string_view, 8> actions{"focus", "garden", "dance", "wave",
                                                         "hide",  "nap",    "wish",  "water"};

std::string trim(std::string_view text);

struct Parsed {
    std::string text;
    std::optional<std::string> action;
    bool operator==(const Parsed&) const = default;
};
// The first "<do>…</do>" is taken out of the text; its name is the action
// when it is one of the eight. An opening tag without a closing one stays.
Parsed parseAction(std::string_view text);

// The first intent of the keyword table found in the lower-cased text.
std::optional<std::string> intent(std::string_view text);

// A stored chat message.
struct Message {
    std::string role;  // "user" or "tuftkin"
    std::string text;
    double at = 0;
    bool operator==(const Message&) const = default;
};

// The request's message list for a history that already ends with the new
// message: up to 12 stored messages before it, same-role neighbours merged
// with a line break, a leading assistant entry dropped, the new text last.
nlohmann::json messageWindow(const std::vector<Message>& history, const std::string& newText);

// Today's facts for the prompt and the built-in lines.
struct Day {
    std::int64_t focusMinutes = 0;
    std::int64_t streak = 0;
    std::int64_t plantsToday = 0;
    std::int64_t seedsFound = 0;
    std::int64_t seedsTotal = 0;
    std::int64_t claudeToday = 0;
    std::vector<std::string> tuftkinsOut;
    std::optional<std::string> userName;
};

// Who is talking: the creature's shown name and its species' facts.
struct Speaker {
    std::string name;  // nickname, else the species' name
    std::string speciesName;
    std::string element;
    std::string family;
    std::string blurb;
};

// "late at night", "morning", "afternoon", "evening" or "night".
std::string_view timeOfDay(std::int64_t hour);

std::string systemPrompt(const Speaker& who, const std::string& user, const Bond& bond, const Day& day,
                         std::int64_t hour);

struct Reply {
    std::string text;
    std::optional<std::string> action;
    bool operator==(const Reply&) const = default;
};
// The canned reply to the user's text; `pick` in [0, 1) chooses among equal lines.
Reply builtInReply(std::string_view text, const Speaker& who, const Day& day, double pick);
// "morning", "evening" or any other kind.
std::string builtInMoment(std::string_view kind, const Day& day, double pick);
// The user content that asks the model for a moment of that kind.
std::string momentAsk(std::string_view kind);

}  // namespace CompanionText
