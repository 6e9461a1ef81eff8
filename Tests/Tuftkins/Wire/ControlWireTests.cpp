#include "Wire/ControlWire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ControlWire::Frame;
using ControlWire::route;

// What reached the handler, if it was called.
struct Call {
    std::string method;
    std::string path;
    ControlQuery query;
};

struct Outcome {
    ControlWire::Routed routed;
    std::optional<Call> call;
};

Outcome routeWithChatPage(const std::string& request)
{
    Outcome out;
    const ControlWire::PageLookup pages = [](const std::string& path) -> std::optional<std::string> {
        if (path == "/chat")
            return std::string("<p>chat</p>");
        return std::nullopt;
    };
    const ControlWire::Handler handle = [&out](const std::string& method, const std::string& path,
                                               const ControlQuery& query) {
        out.call = Call{method, path, query};
        return ControlReply{200, R"({"ok":true})"};
    };
    out.routed = route(request, pages, handle);
    return out;
}

constexpr std::string_view badRequest = R"({"ok":false,"error":"bad request"})";
constexpr std::string_view notAllowed = R"({"ok":false,"error":"method not allowed"})";
constexpr std::string_view badHost = R"({"ok":false,"error":"bad host"})";
constexpr std::string_view badOrigin = R"({"ok":false,"error":"bad origin"})";
constexpr std::string_view missingKey = R"({"ok":false,"error":"missing X-Tuftkins header"})";

TEST(ControlRoute, ChecksRunInOrderAndTheFirstFailureAnswers)
{
    struct Case {
        std::string request;
        int status;
        std::string_view body;
    };
    const std::vector<Case> cases{
        // 400 and 405 come before the host check.
        {"GET\r\nHost: evil\r\n\r\n", 400, badRequest},
        {"   \r\n\r\n", 400, badRequest},
        {"PUT /status HTTP/1.1\r\nHost: evil\r\n\r\n", 405, notAllowed},
        {"HEAD /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n", 405, notAllowed},
        {"OPTIONS /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n", 405, notAllowed},
        {"DELETE /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n", 405, notAllowed},
        // Hosts.
        {"GET /status HTTP/1.1\r\nHost: 127.0.0.2\r\nX-Tuftkins: 1\r\n\r\n", 403, badHost},
        {"GET /status HTTP/1.1\r\nHost: example.com\r\nX-Tuftkins: 1\r\n\r\n", 403, badHost},
        {"GET /status HTTP/1.1\r\nHost: [::1]:47920\r\nX-Tuftkins: 1\r\n\r\n", 403, badHost},
        {"GET /status HTTP/1.1\r\nX-Tuftkins: 1\r\n\r\n", 403, badHost},
        // Bare line feeds leave no header lines.
        {"GET /status HTTP/1.1\nHost: localhost\nX-Tuftkins: 1\n\n", 403, badHost},
        // Only the server's own pages may name themselves as the origin: a
        // page of another site or another local port gets nothing, itself
        // included.
        {"POST /chat/send HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nOrigin: https://evil.example\r\nX-Tuftkins: 1\r\n\r\n",
         403, badOrigin},
        {"POST /chat/send HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nOrigin: http://127.0.0.1:8080\r\nX-Tuftkins: 1\r\n\r\n",
         403, badOrigin},
        {"POST /chat/send HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nOrigin: http://localhost:47920\r\nX-Tuftkins: 1\r\n\r\n",
         403, badOrigin},
        {"POST /chat/send HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nOrigin: null\r\nX-Tuftkins: 1\r\n\r\n", 403, badOrigin},
        {"POST /chat/send HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nOrigin:\r\nX-Tuftkins: 1\r\n\r\n", 403, badOrigin},
        {"GET /chat HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nOrigin: https://evil.example\r\n\r\n", 403, badOrigin},
        // The chat page's own requests pass, and so do clients that name no origin.
        {"POST /chat/send HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nOrigin: http://127.0.0.1:47920\r\nX-Tuftkins: 1\r\n\r\n",
         200, R"({"ok":true})"},
        {"GET /chat HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nOrigin: http://127.0.0.1:47920\r\n\r\n", 200, "<p>chat</p>"},
        {"POST /chat/send HTTP/1.1\r\nHost: localhost:5000\r\norigin:  HTTP://LocalHost:5000\r\nX-Tuftkins: 1\r\n\r\n",
         200, R"({"ok":true})"},
        // A page before the header check; other paths need the header.
        {"GET /chat HTTP/1.1\r\nHost: 127.0.0.1:47920\r\n\r\n", 200, "<p>chat</p>"},
        {"GET /status HTTP/1.1\r\nHost: 127.0.0.1:47920\r\n\r\n", 403, missingKey},
        {"GET /Chat HTTP/1.1\r\nHost: localhost\r\n\r\n", 403, missingKey},
        {"GET /chat/ HTTP/1.1\r\nHost: localhost\r\n\r\n", 403, missingKey},
        {"POST /chat HTTP/1.1\r\nHost: localhost\r\n\r\n", 403, missingKey},
        {"GET /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins-Key: 1\r\n\r\n", 403, missingKey},
        {"GET /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins : 1\r\n\r\n", 403, missingKey},
        // Header-looking lines of the body count for nothing.
        {"POST /status HTTP/1.1\r\nHost: localhost\r\n\r\nX-Tuftkins: 1", 403, missingKey},
        {"POST /status HTTP/1.1\r\nX-Tuftkins: 1\r\n\r\nHost: localhost", 403, badHost},
        // A target of nothing but "?" names no path.
        {"GET ? HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n", 400, badRequest},
        // Passing requests reach the handler.
        {"GET /status HTTP/1.1\r\nHost: LOCALHOST\r\nX-Tuftkins:\r\n\r\n", 200, R"({"ok":true})"},
        {"get /status\r\nhost:localhost:1\r\nx-tuftkins: 1\r\n\r\n", 200, R"({"ok":true})"},
        {"Post   /status   HTTP/1.1  extra\r\nHost: \t127.0.0.1 \r\nX-TUFTKINS: 1\r\n\r\n", 200, R"({"ok":true})"},
    };
    for (const Case& c : cases) {
        const auto out = routeWithChatPage(c.request);
        EXPECT_EQ(out.routed.status, c.status) << c.request;
        EXPECT_EQ(out.routed.body, c.body) << c.request;
        EXPECT_EQ(out.call.has_value(), c.body == R"({"ok":true})") << c.request;
    }
}

TEST(ControlRoute, PagesAreHtmlAndEverythingElseJson)
{
    EXPECT_EQ(routeWithChatPage("GET /chat HTTP/1.1\r\nHost: localhost\r\n\r\n").routed.contentType,
              ControlWire::htmlType);
    EXPECT_EQ(routeWithChatPage("GET /x HTTP/1.1\r\nHost: localhost\r\n\r\n").routed.contentType,
              ControlWire::jsonType);
}

TEST(ControlRoute, HandsOnTheUpperCasedMethodThePathAsWrittenAndRawParameters)
{
    const auto out = routeWithChatPage(
        "post /Say/?text=a+b%20c&k=1&k=2&a=b=c&e==f&empty=&=v&bare&&Key=x HTTP/1.1\r\nHost: localhost\r\n"
        "X-Tuftkins: 1\r\n\r\n");
    ASSERT_TRUE(out.call);
    EXPECT_EQ(out.call->method, "POST");
    EXPECT_EQ(out.call->path, "/Say/");
    const ControlQuery expected{{"text", "a+b%20c"}, {"k", "2"}, {"a", "b=c"}, {"e", "=f"}, {"Key", "x"}};
    EXPECT_EQ(out.call->query, expected);
}

TEST(ControlRoute, PostBodyBecomesTheBodyParameterCutToFourThousandCharacters)
{
    const std::string head = "POST /say?_body=q HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n";
    EXPECT_EQ(routeWithChatPage(head + "hi").call->query.at("_body"), "hi");
    // An empty body adds nothing, and the query's own "_body" stays.
    EXPECT_EQ(routeWithChatPage(head).call->query.at("_body"), "q");
    EXPECT_EQ(routeWithChatPage(head + std::string(5000, 'x')).call->query.at("_body"), std::string(4000, 'x'));
    // Characters, not bytes: a family emoji joined with U+200D is one.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    std::string many;
    for (int i = 0; i < 4001; ++i)
        many += family;
    std::string first;
    for (int i = 0; i < 4000; ++i)
        first += family;
    EXPECT_EQ(routeWithChatPage(head + many).call->query.at("_body"), first);
    // A GET body is not a parameter.
    const auto get = routeWithChatPage("GET /say HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\nhi");
    EXPECT_FALSE(get.call->query.contains("_body"));
}

TEST(ControlWireSplit, EmptyPiecesDoNotCountAsSplits)
{
    using V = std::vector<std::string_view>;
    EXPECT_EQ(ControlWire::split("??a", '?', 1, true), V{"a"});
    EXPECT_EQ(ControlWire::split("/x??y", '?', 1, true), (V{"/x", "?y"}));
    EXPECT_EQ(ControlWire::split("?", '?', 1, true), V{});
    EXPECT_EQ(ControlWire::split("a b", ' ', -1, true), (V{"a", "b"}));
    EXPECT_EQ(ControlWire::split("a::b", ':', -1, false), (V{"a", "", "b"}));
}

TEST(ControlFrame, CompleteOnceTheHeadAndContentLengthBytesArrived)
{
    struct Case {
        std::string received;
        Frame expected;
    };
    const std::string head = "POST /say HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n\r\n";
    const std::vector<Case> cases{
        {"GET /status HTTP/1.1\r\nHost: localhost\r\n", {Frame::State::partial, 0}},
        {"GET /status HTTP/1.1\r\n\r\n", {Frame::State::complete, 24}},
        {"GET / HTTP/1.1\r\n\r\nabc", {Frame::State::complete, 21}},
        {"GET / HTTP/1.1\r\n\r\n" + std::string(8175, 'c'), {Frame::State::tooLarge, 0}},
        {head + "hel", {Frame::State::awaitingBody, 0}},
        {head, {Frame::State::awaitingBody, 0}},
        {head + "hello", {Frame::State::complete, head.size() + 5}},
        {head + "hello, more", {Frame::State::complete, head.size() + 5}},
        {"POST / HTTP/1.1\r\ncontent-length:\t3 \r\n\r\nabc", {Frame::State::complete, 42}},
        // A body framed in any other way than one plain length is refused.
        {"POST / HTTP/1.1\r\nContent-Length: x1\r\n\r\nabc", {Frame::State::malformed, 0}},
        {"POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc", {Frame::State::malformed, 0}},
        {"POST / HTTP/1.1\r\nContent-Length: 3, 3\r\n\r\nabc", {Frame::State::malformed, 0}},
        {"POST / HTTP/1.1\r\nContent-Length:\r\n\r\nabc", {Frame::State::malformed, 0}},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc", {Frame::State::malformed, 0}},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\ncontent-length: 0\r\n\r\nabc", {Frame::State::malformed, 0}},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", {Frame::State::malformed, 0}},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\ntransfer-encoding: identity\r\n\r\nabc", {Frame::State::malformed, 0}},
        {"POST / HTTP/1.1\r\nContent-Length: 9000\r\n\r\n", {Frame::State::tooLarge, 0}},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", {Frame::State::tooLarge, 0}},
        {std::string(8193, 'a'), {Frame::State::tooLarge, 0}},
        {std::string(8192, 'a'), {Frame::State::partial, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlWire::frame(c.received), c.expected) << c.received.substr(0, 80);

    // Exactly at the limit still fits.
    const std::string start = "POST / HTTP/1.1\r\nContent-Length: ";
    const std::size_t fixed = start.size() + 4 + 4;  // four digits, then the blank line
    const std::string exact = start + std::to_string(8192 - fixed) + "\r\n\r\n" + std::string(8192 - fixed, 'b');
    EXPECT_EQ(ControlWire::frame(exact), (Frame{Frame::State::complete, 8192}));
}

TEST(ControlFrame, AGoAheadIsDueOnlyOnceTheHeadAsksForIt)
{
    const std::string head = "POST /say HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n";
    EXPECT_TRUE(ControlWire::expectsContinue(head + "EXPECT:  100-Continue \r\n\r\n"));
    EXPECT_FALSE(ControlWire::expectsContinue(head + "Expect: 100-continue\r\n"));
    EXPECT_FALSE(ControlWire::expectsContinue(head + "\r\n"));
    EXPECT_FALSE(ControlWire::expectsContinue(head + "\r\nExpect: 100-continue\r\n\r\n"));
}

TEST(ControlWireUtf8, RejectsMalformedSequences)
{
    EXPECT_TRUE(ControlWire::isValidUtf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    for (std::string_view bad : {"\x80", "\xC0\xAF", "\xC3", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                 "\xF0\x9F\x98", "\xFF"})
        EXPECT_FALSE(ControlWire::isValidUtf8(bad)) << bad.size();
}

TEST(ControlReplyBytes, HeadersInOrderWithExactLengths)
{
    EXPECT_EQ(ControlWire::reply(200, ControlWire::jsonType, R"({"ok":true})"),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
              "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\n"
              "Connection: close\r\n\r\n{\"ok\":true}");
    EXPECT_EQ(ControlWire::reply(200, ControlWire::htmlType, "\xF0\x9F\x98\x80"),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 4\r\n"
              "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\n"
              "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; style-src "
              "'unsafe-inline'; img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'\r\n"
              "Connection: close\r\n\r\n\xF0\x9F\x98\x80");
}

TEST(ControlReplyBytes, ReasonPhrases)
{
    const std::vector<std::pair<int, std::string_view>> phrases{
        {200, "OK"},        {202, "Accepted"},           {400, "Bad Request"}, {403, "Forbidden"},
        {404, "Not Found"}, {405, "Method Not Allowed"}, {409, "Conflict"},    {500, "OK"},
        {501, "OK"}};
    for (const auto& [status, phrase] : phrases)
        EXPECT_EQ(ControlWire::reply(status, ControlWire::jsonType, "{}").substr(0, 13 + phrase.size() + 2),
                  "HTTP/1.1 " + std::to_string(status) + " " + std::string(phrase) + "\r\n");
}

}  // namespace
