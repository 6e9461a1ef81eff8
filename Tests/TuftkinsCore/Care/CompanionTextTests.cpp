#include "Care/CompanionText.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using namespace CompanionText;

TEST(CompanionText, ActionTags)
{
    struct Case {
        const char* reply;
        Parsed parsed;
    };
    const std::vector<Case> cases{
        {"Let's go! <do>DANCE</do> yay", {"Let's go!  yay", "dance"}},
        {"<DO>dance</DO>", {"<DO>dance</DO>", std::nullopt}},  // the tag itself is exact
        {"  <do> \tnap\t </do>\n", {"", "nap"}},
        {"Sure <do>fly</do>", {"Sure", std::nullopt}},
        {"Sure <do>dance and more", {"Sure <do>dance and more", std::nullopt}},
        {"<do>\nwave</do>", {"", std::nullopt}},  // line breaks are not trimmed from the name
        {"no tag\u00A0", {"no tag", std::nullopt}},
        {"a <do>wave</do> b <do>nap</do>", {"a  b <do>nap</do>", "wave"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(parseAction(c.reply), c.parsed);
    }
}

TEST(CompanionText, IntentsFollowTheTableOrder)
{
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases{
        {"can you water the plants", "garden"},
        {"hi", "hello"},
        {"this is fine", std::nullopt},
        {"HEY there", "hello"},
        {"I have a meeting, hide", "hide"},
        {"Time to FOCUS", "focus"},
        {"thank you!", "love"},
        {"I'm so stressed", "sad"},
        {"how was my day?", "recap"},
        {"who are you", "whoami"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(intent(text), expected);
    }
}

std::vector<Message> stored(const std::vector<std::pair<const char*, const char*>>& list)
{
    std::vector<Message> out;
    for (const auto& [role, text] : list)
        out.push_back({role, text, 0});
    return out;
}

TEST(CompanionText, MessageWindowMergesAndStartsWithTheUser)
{
    struct Case {
        const char* name;
        std::vector<Message> history;
        json expected;
    };
    const std::vector<Case> cases{
        {"only the new one", stored({{"user", "new"}}), json::parse(R"([{"role":"user","content":"new"}])")},
        {"user user tuftkin", stored({{"user", "a"}, {"user", "b"}, {"tuftkin", "c"}, {"user", "new"}}),
         json::parse(R"([{"role":"user","content":"a\nb"},{"role":"assistant","content":"c"},
                         {"role":"user","content":"new"}])")},
        {"starts with the creature", stored({{"tuftkin", "x"}, {"user", "a"}, {"tuftkin", "c"}, {"user", "new"}}),
         json::parse(R"([{"role":"user","content":"a"},{"role":"assistant","content":"c"},
                         {"role":"user","content":"new"}])")},
        {"an unanswered message", stored({{"user", "a"}, {"tuftkin", "b"}, {"user", "c"}, {"user", "new"}}),
         json::parse(R"([{"role":"user","content":"a"},{"role":"assistant","content":"b"},
                         {"role":"user","content":"c\nnew"}])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageWindow(c.history, "new"), c.expected);
    }
}

TEST(CompanionText, MessageWindowTakesTwelveBeforeTheNewOne)
{
    std::vector<Message> history;
    for (int i = 0; i < 20; ++i)
        history.push_back({i % 2 ? "tuftkin" : "user", std::to_string(i), 0});
    history.push_back({"user", "new", 0});
    const json window = messageWindow(history, "new");
    // Messages 8 to 19: user 8 first, creature 19 last, then the new text.
    ASSERT_EQ(window.size(), 13u);
    EXPECT_EQ(window.front(), (json{{"role", "user"}, {"content", "8"}}));
    EXPECT_EQ(window[11], (json{{"role", "assistant"}, {"content", "19"}}));
    EXPECT_EQ(window.back(), (json{{"role", "user"}, {"content", "new"}}));
}

const Speaker kindlet{"Sparky", "Kindlet", "fire", "ember", "A warm little spark."};

TEST(CompanionText, BuiltInReplies)
{
    const Day none;
    EXPECT_EQ(builtInReply("water the plants", kindlet, none, 0),
              (Reply{"Ooh, gardening! Let me grab my watering can.", "garden"}));
    EXPECT_EQ(builtInReply("thanks!", kindlet, none, 0.99), (Reply{"*hearts everywhere*", "wave"}));
    // The hot key is named as this desktop's keyboard writes it.
    EXPECT_EQ(builtInReply("hide for a bit", kindlet, none, 0),
              (Reply{"Shh, we'll hide. Press Ctrl+Alt+G to bring us back.", "hide"}));
    EXPECT_EQ(builtInReply("bad day", kindlet, none, 0).action, std::nullopt);
    // The family by the name the menu groups it under, not its id.
    Speaker mythic = kindlet;
    mythic.family = "mythic";
    EXPECT_EQ(builtInReply("who are you", mythic, none, 0).text,
              "I'm Sparky, a fire Tuftkin (Mythical Beasts). A warm little spark.");
    EXPECT_EQ(builtInReply("who are you", kindlet, none, 0).text,
              "I'm Sparky, a fire Tuftkin (Custom). A warm little spark.");
    EXPECT_EQ(builtInReply("recap", kindlet, Day{.focusMinutes = 30, .plantsToday = 2}, 0).text,
              "Today: 30 min focused, 2 plants grown. Nice work! Time to rest? \U0001F319");
    EXPECT_EQ(builtInReply("qwerty", kindlet, none, 0.5).text,
              "*tilts head* Tell me more! Or say \"focus\", \"garden\" or \"dance\".");
}

TEST(CompanionText, BuiltInMoments)
{
    EXPECT_EQ(builtInMoment("evening", Day{}, 0), "Long day? Remember to rest. We'll be here tomorrow. \U0001F319");
    EXPECT_EQ(builtInMoment("morning", Day{.streak = 5}, 0), "Good morning! Day 6 of our focus streak?");
    EXPECT_EQ(builtInMoment("morning", Day{.streak = 1}, 0), "Good morning! The garden missed you.");
    EXPECT_EQ(builtInMoment("evening", Day{.claudeToday = 3}, 0),
              "Today: 3 Claude tasks done. Nice work! Time to rest? \U0001F319");
    EXPECT_EQ(builtInMoment("seed", Day{}, 0), "Yay! \u2728");
}

TEST(CompanionText, SystemPromptCarriesTheFacts)
{
    const Day day{.focusMinutes = 25, .streak = 3, .plantsToday = 1, .seedsFound = 4, .seedsTotal = 19,
                  .claudeToday = 2, .tuftkinsOut = {"Kindlet", "Flurrie"}};
    const std::string prompt = systemPrompt(kindlet, "Ada", Bond{.daysTogether = 3, .pets = 7}, day, 22);
    EXPECT_EQ(prompt.rfind("You are Sparky, a tiny original pixel creature called a Tuftkin (species: Kindlet, "
                           "element: fire, family: ember). A warm little spark.\nYou live on Ada's computer desktop "
                           "with your friends (Kindlet, Flurrie). ",
                           0),
              0u);
    EXPECT_NE(prompt.find("Your bond with Ada is \"Pal\" (3 days together, 7 pets).\nToday so far: 25 minutes focused "
                          "(streak: 3 days), 1 plants grown, 2 Claude tasks finished alongside you. Seed book: 4 of "
                          "19 kinds found. It's night.\n\nHow to talk:"),
              std::string::npos);
    EXPECT_EQ(timeOfDay(4), "late at night");
    EXPECT_EQ(timeOfDay(5), "morning");
    EXPECT_EQ(timeOfDay(12), "afternoon");
    EXPECT_EQ(timeOfDay(20), "evening");
}

}  // namespace
