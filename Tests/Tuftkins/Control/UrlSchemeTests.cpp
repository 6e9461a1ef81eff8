#include "Control/UrlScheme.h"

#include <gtest/gtest.h>

namespace {

using UrlScheme::Opened;
using UrlScheme::Use;

TEST(UrlScheme, CommandIsHostAndPath)
{
    struct Case {
        const char* url;
        std::optional<Opened> opened;
    };
    const std::vector<Case> cases{
        {"tuftkins://dance", Opened{"dance", {}}},
        {"tuftkins://grove/feed", Opened{"grove/feed", {}}},
        {"tuftkins:focus", Opened{"focus", {}}},
        {"TUFTKINS://Chat?name=kindlet#x", Opened{"chat", {{"name", "kindlet"}}}},
        {"https://dance", std::nullopt},
        {"dance", std::nullopt},
        {"tuftkins://focus?minutes=5&minutes=10", Opened{"focus", {{"minutes", "10"}}}},
        {"tuftkins://focus?minutes=5&minutes", Opened{"focus", {}}},
        {"tuftkins://say?text=hi%20there%21&x=%C3%A9t%C3%A9", Opened{"say", {{"text", "hi%20there%21"}, {"x", "\u00E9t\u00E9"}}}},
        {"tuftkins://say?text=a+b", Opened{"say", {{"text", "a%2Bb"}}}},
        {"tuftkins://chat/key?_body=", Opened{"chat/key", {}}},
        {"tuftkins://chat/send?_body=spend&name=kindlet", Opened{"chat/send", {{"name", "kindlet"}}}},
        {"tuftkins://say?text=%zz", Opened{"say", {{"text", "%zz"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlScheme::parse(c.url), c.opened);
    }
}

TEST(UrlScheme, EncodesAllButLettersAndDigits)
{
    EXPECT_EQ(UrlScheme::encodeValue("Ab9 é-日"), "Ab9%20é%2D日");
    EXPECT_EQ(UrlScheme::encodeValue("\xff"), "%FF");
}

TEST(UrlScheme, OnlyHarmlessCommandsAreForwarded)
{
    const std::vector<std::pair<const char*, Use>> cases{
        {"dance", Use::forward},      {"/wave/", Use::forward},   {"DANCE", Use::forward},
        {"hide", Use::forward},       {"show", Use::forward},     {"focus", Use::forward},
        {"chat", Use::chat},          {"journal", Use::journal},  {"demo", Use::demo},
        {"chat/key", Use::refuse},    {"chat/send", Use::refuse}, {"chat/forget", Use::refuse},
        {"claude", Use::refuse},      {"mcp", Use::refuse},       {"say", Use::refuse},
        {"send", Use::refuse},        {"url", Use::refuse},       {"gif", Use::refuse},
        {"grove/feed", Use::refuse},  {"", Use::refuse},
        // Pairing starts a relay subscription, and a focus session is the
        // user's to end: both stay with the menu and the API.
        {"pair", Use::refuse},        {"unfocus", Use::refuse},   {"/Pair/", Use::refuse},
    };
    for (const auto& [command, use] : cases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(UrlScheme::use(command), use);
    }
}

}  // namespace
