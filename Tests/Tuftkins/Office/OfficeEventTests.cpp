// Reading script messages into office events, and the event's JSON forms.

#include "OfficeFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <variant>

namespace {

using Severity = OfficeEvent::Severity;
using ParseError = OfficeEvent::ParseError;

// A message of exactly `size` bytes: a source, a title and padding.
std::string messageOfSize(std::size_t size)
{
    const std::string head = R"({"source":"a","title":"t","pad":")";
    const std::string tail = R"("})";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

struct ParseCase {
    const char* name;
    std::string message;
    // Checks the parsed event; unset when the message must be refused.
    std::function<void(const OfficeEvent&)> check;
    std::optional<ParseError> error = std::nullopt;
};

ParseCase refused(const char* name, std::string message, ParseError error)
{
    return {name, std::move(message), nullptr, std::move(error)};
}

}  // namespace

TEST(OfficeEventParse, TableOfMessages)
{
    QtOfficeText text;
    const double now = officeNoon;
    const ParseError notJSON = ParseError::NotJSON{};
    const std::vector<ParseCase> cases = {
        {"8192 bytes are read", messageOfSize(8192),
         [](const OfficeEvent& e) { EXPECT_EQ(e.source, "a"); }},
        refused("8193 bytes are too long", messageOfSize(8193), notJSON),
        refused("an array", R"([{"source":"a","title":"t"}])", notJSON),
        refused("a bare string", R"("hello")", notJSON),
        refused("a truncated object", R"({"source":"a","title":"t")", notJSON),
        refused("a comment", R"({"source":"a","title":"t"} // hi)", notJSON),
        {"source trimmed and lower-cased, defaults", R"({"source":"  My-Bot  ","title":"Hi"})",
         [now](const OfficeEvent& e) {
             EXPECT_EQ(e.source, "my-bot");
             EXPECT_EQ(e.kind, "event");
             EXPECT_EQ(e.severity, Severity::info);
             EXPECT_EQ(e.at, now);
             EXPECT_EQ(e.title, "Hi");
             EXPECT_FALSE(e.detail);
             EXPECT_FALSE(e.amount);
             EXPECT_FALSE(e.link);
         }},
        refused("a space inside the source", R"({"source":"my bot","title":"t"})", ParseError::Bad{"source"}),
        refused("a dot in the source", R"({"source":"my.bot","title":"t"})", ParseError::Bad{"source"}),
        refused("an empty source", R"({"source":"","title":"t"})", ParseError::Missing{"source"}),
        refused("a source of spaces", R"({"source":"   ","title":"t"})", ParseError::Missing{"source"}),
        refused("a number as source", R"({"source":12,"title":"t"})", ParseError::Missing{"source"}),
        {"a 30-character source with a space at 27 is cut to 24",
         R"({"source":"abcdefghijklmnopqrstuvwxyz abc","title":"t"})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.source, "abcdefghijklmnopqrstuvwx"); }},
        {"letters of any script, lower-cased", R"({"source":"ÉCOLE_ボット-7","title":"t"})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.source, "école_ボット-7"); }},
        {"cut to whole characters, not bytes or scalars",
         "{\"source\":\"" + [] {
             std::string s;
             for (int i = 0; i < 30; ++i)
                 s += "e\xCC\x81";  // e and a combining acute: one character
             return s;
         }() + "\",\"title\":\"t\"}",
         [](const OfficeEvent& e) { EXPECT_EQ(e.source.size(), 24u * 3u); }},
        refused("neither source nor title", R"({"kind":"x"})", ParseError::Missing{"source"}),
        refused("a source and no title", R"({"source":"a"})", ParseError::Missing{"title"}),
        refused("a title of line breaks", R"({"source":"a","title":"\n\r\n"})", ParseError::Missing{"title"}),
        {"title loses its line feed, detail keeps it", R"({"source":"a","title":"two\nwords","detail":"two\nwords"})",
         [](const OfficeEvent& e) {
             EXPECT_EQ(e.title, "twowords");
             EXPECT_EQ(e.detail, "two\nwords");
         }},
        {"title loses CR LF, U+2028 and NEL", "{\"source\":\"a\",\"title\":\"a\\r\\nb\xE2\x80\xA8" "c\xC2\x85" "d\"}",
         [](const OfficeEvent& e) { EXPECT_EQ(e.title, "abcd"); }},
        {"capital kind", R"({"source":"a","title":"t","kind":"SALE"})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.kind, "sale"); }},
        {"kind of spaces is the default", R"({"source":"a","title":"t","kind":"  "})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.kind, "event"); }},
        {"severity urgent", R"({"source":"a","title":"t","severity":"urgent"})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.severity, Severity::urgent); }},
        refused("severity with a capital", R"({"source":"a","title":"t","severity":"Warn"})",
                ParseError::Bad{"severity"}),
        refused("severity null", R"({"source":"a","title":"t","severity":null})", ParseError::Bad{"severity"}),
        refused("severity a number", R"({"source":"a","title":"t","severity":2})", ParseError::Bad{"severity"}),
        refused("severity padded", R"({"source":"a","title":"t","severity":" warn"})", ParseError::Bad{"severity"}),
        refused("amount in quotes", R"({"source":"a","title":"t","amount":"12"})", ParseError::Bad{"amount"}),
        refused("amount null", R"({"source":"a","title":"t","amount":null})", ParseError::Bad{"amount"}),
        refused("amount overflowing to infinity", R"({"source":"a","title":"t","amount":1e400})",
                ParseError::Bad{"amount"}),
        refused("amount overflowing after a quoted number", R"({"source":"a","title":"say \"1e400\"","amount":-2e999})",
                ParseError::Bad{"amount"}),
        {"a time overflowing to infinity is now", R"({"source":"a","title":"t","at":1e400,"x":[9e999]})",
         [now](const OfficeEvent& e) { EXPECT_EQ(e.at, now); }},
        {"an amount underflowing to 0", R"({"source":"a","title":"t","amount":1e-400})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.amount, 0.0); }},
        {"amount true is 1", R"({"source":"a","title":"t","amount":true})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.amount, 1.0); }},
        {"amount false is 0", R"({"source":"a","title":"t","amount":false})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.amount, 0.0); }},
        {"amount -12.5", R"({"source":"a","title":"t","amount":-12.5})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.amount, -12.5); }},
        {"https link kept", R"({"source":"a","title":"t","link":" https://x.test/a "})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.link, "https://x.test/a"); }},
        {"http link kept", R"({"source":"a","title":"t","link":"http://x.test"})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.link, "http://x.test"); }},
        {"ftp link dropped", R"({"source":"a","title":"t","link":"ftp://x.test"})",
         [](const OfficeEvent& e) { EXPECT_FALSE(e.link); }},
        {"capital prefix dropped", R"({"source":"a","title":"t","link":"HTTPS://x.test"})",
         [](const OfficeEvent& e) { EXPECT_FALSE(e.link); }},
        {"a week back is now", R"({"source":"a","title":"t","at":1772539200})",
         [now](const OfficeEvent& e) { EXPECT_EQ(e.at, now); }},
        {"a second inside the week is kept", R"({"source":"a","title":"t","at":1772539201})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.at, 1772539201.0); }},
        {"a week ahead is now", R"({"source":"a","title":"t","at":1773748800})",
         [now](const OfficeEvent& e) { EXPECT_EQ(e.at, now); }},
        {"fractions kept", R"({"source":"a","title":"t","at":1773140000.25})",
         [](const OfficeEvent& e) { EXPECT_EQ(e.at, 1773140000.25); }},
        {"a time in quotes is now", R"({"source":"a","title":"t","at":"1773140000"})",
         [now](const OfficeEvent& e) { EXPECT_EQ(e.at, now); }},
        {"long texts cut to their limits",
         R"({"source":"a","kind":")" + std::string(40, 'k') + R"(","title":")" + std::string(90, 't') +
             R"(","detail":")" + std::string(300, 'd') + R"(","link":"https://)" + std::string(400, 'l') + R"("})",
         [](const OfficeEvent& e) {
             EXPECT_EQ(e.kind.size(), 32u);
             EXPECT_EQ(e.title.size(), 80u);
             EXPECT_EQ(e.detail->size(), 280u);
             EXPECT_EQ(e.link->size(), 300u);
         }},
    };
    ASSERT_EQ(cases[0].message.size(), 8192u);
    ASSERT_EQ(cases[1].message.size(), 8193u);
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            try {
                OfficeEvent::parse(c.message, now, text);
                ADD_FAILURE() << "accepted";
            } catch (const ParseError& e) {
                EXPECT_EQ(e, *c.error);
            }
        } else {
            try {
                c.check(OfficeEvent::parse(c.message, now, text));
            } catch (const ParseError&) {
                ADD_FAILURE() << "refused";
            }
        }
    }
}

TEST(OfficeEventJson, DictionaryHasOptionalMembersOnlyWhenPresent)
{
    OfficeEvent bare = officeEvent("railroad", "sale", "Mug", 1773140000.5);
    EXPECT_EQ(bare.json(), nlohmann::json::parse(
                               R"({"source":"railroad","kind":"sale","title":"Mug","severity":"info","at":1773140000.5})"));
    OfficeEvent full = bare;
    full.detail = "two\nlines";
    full.amount = 12;
    full.link = "https://x.test";
    full.severity = Severity::warn;
    const nlohmann::json j = full.json();
    EXPECT_EQ(j.at("detail"), "two\nlines");
    EXPECT_EQ(j.at("amount"), 12.0);
    EXPECT_EQ(j.at("link"), "https://x.test");
    EXPECT_EQ(j.at("severity"), "warn");
}

TEST(OfficeEventJson, KeyedCodingKeepsFieldOrderAndRoundTrips)
{
    OfficeEvent event = officeEvent("board", "note", "Plan", 10, Severity::good, -3.5);
    event.link = "http://x.test";
    const nlohmann::ordered_json coded = event;
    EXPECT_EQ(coded.dump(),
              R"({"source":"board","kind":"note","title":"Plan","amount":-3.5,"severity":"good","link":"http://x.test","at":10.0})");
    EXPECT_EQ(coded.get<OfficeEvent>(), event);
    EXPECT_EQ(nlohmann::json(event).get<OfficeEvent>(), event);

    // Decoding applies no parse rules, but the five plain members are required.
    const auto decoded =
        nlohmann::json::parse(R"({"source":"Not Parsed","kind":"","title":"t","severity":"urgent","at":1,"detail":null})")
            .get<OfficeEvent>();
    EXPECT_EQ(decoded.source, "Not Parsed");
    EXPECT_EQ(decoded.severity, Severity::urgent);
    EXPECT_FALSE(decoded.detail);
    EXPECT_THROW(nlohmann::json::parse(R"({"source":"a","kind":"k","title":"t","severity":"info"})").get<OfficeEvent>(),
                 nlohmann::json::exception);
    EXPECT_THROW(
        nlohmann::json::parse(R"({"source":"a","kind":"k","title":"t","severity":"Info","at":1})").get<OfficeEvent>(),
        nlohmann::json::exception);
    EXPECT_THROW(
        nlohmann::json::parse(R"({"source":"a","kind":"k","title":"t","severity":"info","at":"1"})").get<OfficeEvent>(),
        nlohmann::json::exception);
}
