#include "Care/CompanionText.h"

#include "Engine/Species.h"

#include <algorithm>

using nlohmann::json;

namespace CompanionText {

namespace {

// Unicode white space in UTF-8: ASCII blanks, NEL, NBSP and the U+2000 block,
// U+1680, U+2028/2029, U+202F, U+205F, U+3000.
std::size_t unicodeSpaceAt(std::string_view t, std::size_t i)
{
    const auto b = static_cast<unsigned char>(t[i]);
    if (b == ' ' || (b >= 0x09 && b <= 0x0D))
        return 1;
    const auto at = [&](std::size_t k) { return i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0u; };
    if (b == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0))
        return 2;
    if (b == 0xE1 && at(1) == 0x9A && at(2) == 0x80)
        return 3;
    if (b == 0xE2 && at(1) == 0x80 && (at(2) <= 0x8A || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF))
        return 3;
    if (b == 0xE2 && at(1) == 0x81 && at(2) == 0x9F)
        return 3;
    if (b == 0xE3 && at(1) == 0x80 && at(2) == 0x80)
        return 3;
    return 0;
}

// The length of the white space that ends at `end`, 0 when none does.
std::size_t unicodeSpaceBefore(std::string_view t, std::size_t end)
{
    for (std::size_t n = 1; n <= 3 && n <= end; ++n)
        if (unicodeSpaceAt(t, end - n) == n)
            return n;
    return 0;
}

std::string textLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string trim(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size())
        if (const std::size_t n = unicodeSpaceAt(text, begin))
            begin += n;
        else
            break;
    std::size_t end = text.size();
    while (end > begin)
        if (const std::size_t n = unicodeSpaceBefore(text, end))
            end -= n;
        else
            break;
    return std::string(text.substr(begin, end - begin));
}

Parsed parseAction(std::string_view text)
{
    const auto open = text.find("<do>");
    if (open == std::string_view::npos)
        return {trim(text), std::nullopt};
    const auto close = text.find("</do>", open + 4);
    if (close == std::string_view::npos)
        return {trim(text), std::nullopt};
    std::string_view name = text.substr(open + 4, close - open - 4);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    const std::string action = textLowered(name);
    std::string rest(text.substr(0, open));
    rest += text.substr(close + 5);
    const bool known = std::find(actions.begin(), actions.end(), action) != actions.end();
    return {trim(rest), known ? std::optional<std::string>(action) : std::nullopt};
}

std::optional<std::string> intent(std::string_view text)
{
    struct Intent {
        const char* name;
        std::vector<std::string_view> keywords;
    };
    static const std::vector<Intent> table{
        {"focus", {"focus", "concentrate", "work mode", "pomodoro"}},
        {"hide", {"hide", "meeting", "presenting", "screen share"}},
        {"garden", {"garden", "plant", "grow"}},
        {"water", {"water"}},
        {"dance", {"dance", "party", "celebrate"}},
        {"nap", {"sleep", "nap", "tired"}},
        {"wish", {"wish", "shooting star"}},
        {"recap", {"how was my day", "recap", "today", "stats", "how am i doing"}},
        {"whoami", {"your name", "who are you", "what are you"}},
        {"love", {"love you", "good job", "thank", "cute"}},
        {"sad", {"sad", "stressed", "anxious", "overwhelmed", "bad day"}},
        {"hello", {" hi ", " hey", "hello", "morning", " yo "}},
    };
    const std::string padded = " " + textLowered(text) + " ";
    for (const Intent& i : table)
        for (const auto k : i.keywords)
            if (padded.find(k) != std::string::npos)
                return i.name;
    return std::nullopt;
}

json messageWindow(const std::vector<Message>& history, const std::string& newText)
{
    json list = json::array();
    const auto append = [&list](const std::string& role, const std::string& text) {
        if (!list.empty() && list.back()["role"] == role)
            list.back()["content"] = list.back()["content"].get<std::string>() + "\n" + text;
        else
            list.push_back({{"role", role}, {"content", text}});
    };
    if (history.size() > 1) {
        const std::size_t last = history.size() - 1;
        const std::size_t first = last > 12 ? last - 12 : 0;
        for (std::size_t i = first; i < last; ++i)
            append(history[i].role == "user" ? "user" : "assistant", history[i].text);
    }
    if (!list.empty() && list.front()["role"] == "assistant")
        list.erase(list.begin());
    append("user", newText);
    return list;
}

std::string_view timeOfDay(std::int64_t hour)
{
    if (hour <= 4)
        return "late at night";
    if (hour <= 11)
        return "morning";
    if (hour <= 16)
        return "afternoon";
    if (hour <= 20)
        return "evening";
    return "night";
}

std::string systemPrompt(const Speaker& who, const std::string& user, const Bond& bond, const Day& day,
                         std::int64_t hour)
{
    std::string out;
    std::string friends;
    for (std::size_t i = 0; i < day.tuftkinsOut.size(); ++i)
        friends += (i ? ", " : "") + day.tuftkinsOut[i];
    const auto n = [](std::int64_t v) { return std::to_string(v); };
    out += "You are " + who.name;
    out += ", a tiny original pixel creature called a Tuftkin (species: " + who.speciesName;
    out += ", element: " + who.element;
    out += ", family: " + who.family;
    out += "). " + who.blurb;
    out += "\nYou live on " + user;
    out += "'s computer desktop with your friends (" + friends;
    out += "). You walk on their windows, nap, garden in window boxes on little shelves, and keep them company "
           "while they work.\nYour bond with " +
           user;
    out += " is \"" + std::string(bond.name()) + "\" (";
    out += n(bond.daysTogether) + " days together, " + n(bond.pets) + " pets).\nToday so far: ";
    out += n(day.focusMinutes) + " minutes focused (streak: " + n(day.streak) + " days), " + n(day.plantsToday) +
           " plants grown, " + n(day.claudeToday) + " Claude tasks finished alongside you. Seed book: " +
           n(day.seedsFound) + " of " + n(day.seedsTotal) + " kinds found. It's " + std::string(timeOfDay(hour));
    out += ".\n\nHow to talk: warm, playful and short (one to three sentences), in character as a small creature. "
           "Be genuinely helpful when asked something real, but keep it brief. Never claim abilities you don't "
           "have; you can't read their screen, files or messages.\nIf they ask you to do one of these, or it "
           "would clearly help, end your reply with exactly one tag on its own: <do>focus</do> (start a 25-minute "
           "focus session), <do>garden</do>, <do>dance</do>, <do>wave</do>, <do>hide</do> (hide everyone), "
           "<do>nap</do>, <do>water</do> (water the garden), <do>wish</do>. Otherwise no tag.";
    return out;
}

namespace {

template <std::size_t N>
std::string pickOne(const std::array<const char*, N>& lines, double pick)
{
    const auto i = std::min(N - 1, static_cast<std::size_t>(std::max(0.0, pick) * static_cast<double>(N)));
    return lines[i];
}

}  // namespace

Reply builtInReply(std::string_view text, const Speaker& who, const Day& day, double pick)
{
    const auto which = intent(text);
    const std::string i = which.value_or("");
    if (i == "focus")
        return {"Focus time! I'll doze quietly and wake you up for a break in 25 minutes.", "focus"};
    if (i == "hide")
        return {"Shh, we'll hide. Press Ctrl+Alt+G to bring us back.", "hide"};
    if (i == "garden")
        return {"Ooh, gardening! Let me grab my watering can.", "garden"};
    if (i == "water")
        return {"Splish splash, everything's watered.", "water"};
    if (i == "dance")
        return {"Dance party! \U0001F483", "dance"};
    if (i == "nap")
        return {"*yawns* A little nap sounds perfect.", "nap"};
    if (i == "wish")
        return {"Close your eyes\u2026 \u2728 I made a wish for a rare seed.", "wish"};
    if (i == "recap")
        return {builtInMoment("evening", day, pick), std::nullopt};
    if (i == "whoami")
        return {"I'm " + who.name + ", a " + who.element + " Tuftkin (" + std::string(familyName(who.family)) + "). " +
                    who.blurb,
                std::nullopt};
    if (i == "love")
        return {pickOne(std::array{"Aww! *happy wiggle*", "You're the best human on this whole desktop.",
                                 "*hearts everywhere*"},
                      pick),
                "wave"};
    if (i == "sad")
        return {"That sounds hard. Want to try 25 minutes on just one small thing? I'll keep you company.",
                std::nullopt};
    if (i == "hello")
        return {pickOne(std::array{"Hi hi! What are we working on?", "Hey you! I was just watering my tulips.",
                                 "Hello! Need a focus buddy?"},
                      pick),
                "wave"};
    return {pickOne(std::array{"Hmm! I'm small, but I'm listening. Want me to start a focus session or a garden?",
                             "*tilts head* Tell me more! Or say \"focus\", \"garden\" or \"dance\".",
                             "I don't know that one yet, but I can keep you company while you figure it out."},
                  pick),
            std::nullopt};
}

std::string builtInMoment(std::string_view kind, const Day& day, double pick)
{
    if (kind == "morning") {
        if (day.streak < 2)
            return pickOne(std::array{"Good morning! The garden missed you.", "Morning! Ready when you are. \u2600\uFE0F"},
                         pick);
        return "Good morning! Day " + std::to_string(day.streak + 1) + " of our focus streak?";
    }
    if (kind == "evening") {
        std::vector<std::string> parts;
        if (day.focusMinutes > 0)
            parts.push_back(std::to_string(day.focusMinutes) + " min focused");
        if (day.claudeToday > 0)
            parts.push_back(std::to_string(day.claudeToday) + " Claude tasks done");
        if (day.plantsToday > 0)
            parts.push_back(std::to_string(day.plantsToday) + " plants grown");
        if (parts.empty())
            return "Long day? Remember to rest. We'll be here tomorrow. \U0001F319";
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i)
            joined += (i ? ", " : "") + parts[i];
        return "Today: " + joined + ". Nice work! Time to rest? \U0001F319";
    }
    return "Yay! \u2728";
}

std::string momentAsk(std::string_view kind)
{
    if (kind == "morning")
        return "It's the first time you've seen me today. Say good morning in one short sentence, maybe mention "
               "yesterday's streak or that the garden missed me.";
    if (kind == "evening")
        return "It's evening. Give me a warm one or two sentence recap of my day using the numbers you know, and "
               "nudge me to rest.";
    return "Something nice just happened (" + std::string(kind) + "). React in one short sentence.";
}

}  // namespace CompanionText
