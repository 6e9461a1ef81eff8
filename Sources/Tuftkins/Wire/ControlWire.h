#pragma once
// The wire form of the control interface: when a request has fully arrived,
// how its text is checked and split into method, path and parameters, and the
// exact bytes of a reply. No sockets here, so every rule can be tested and
// fuzzed on plain text.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Parameter name to value, one value per name, as the request sent them.
using ControlQuery = std::map<std::string, std::string>;

struct ControlReply {
    int status = 200;
    std::string body;
    bool operator==(const ControlReply&) const = default;
};

namespace ControlWire {

// A request (request line, headers and body) may not be longer than this.
constexpr std::size_t maxRequestBytes = 8192;
// The POST body handed on as "_body" is cut to this many characters.
constexpr std::size_t maxBodyCharacters = 4000;

constexpr std::string_view jsonType = "application/json";
constexpr std::string_view htmlType = "text/html; charset=utf-8";

constexpr std::string_view badRequestBody = R"({"ok":false,"error":"bad request"})";
constexpr std::string_view methodNotAllowedBody = R"({"ok":false,"error":"method not allowed"})";
constexpr std::string_view badHostBody = R"({"ok":false,"error":"bad host"})";
constexpr std::string_view badOriginBody = R"({"ok":false,"error":"bad origin"})";
constexpr std::string_view missingHeaderBody = R"({"ok":false,"error":"missing X-Tuftkins header"})";
constexpr std::string_view wrongUserBody = R"({"ok":false,"error":"wrong user"})";

// Where the bytes received so far stand.
struct Frame {
    // partial: the head (up to its blank line) is still coming; awaitingBody:
    // the head has come and named a Content-Length whose bytes have not all
    // arrived, so a sender that stops now has sent a short request;
    // malformed: the head frames its body in a way we do not read (a length
    // that is not plain digits, two lengths, a Transfer-Encoding).
    enum class State { partial, awaitingBody, complete, tooLarge, malformed };
    State state = State::partial;
    // For a complete request: how many of the bytes belong to it.
    std::size_t length = 0;
    bool operator==(const Frame&) const = default;
};

// A request is complete once its blank line and as many body bytes as its
// Content-Length names have arrived; without a Content-Length, at its blank
// line with whatever came along with it. A request that cannot fit in
// maxRequestBytes is too large, one whose head frames its body otherwise is
// malformed. Anything else waits for more bytes.
Frame frame(std::string_view received);

// Whether the request's head has fully arrived and asks for a go-ahead
// ("Expect: 100-continue") before its body is sent. Such a client waits for
// "HTTP/1.1 100 Continue" (continueLine) or a second before sending it.
bool expectsContinue(std::string_view received);
constexpr std::string_view continueLine = "HTTP/1.1 100 Continue\r\n\r\n";

// Splits the text at the separator, at most `maxSplits` times (negative: no
// limit). With `omitEmpty`, empty pieces are dropped and do not count as
// splits, so "??a" split once at "?" is just "a".
std::vector<std::string_view> split(std::string_view text, char separator, int maxSplits, bool omitEmpty);

// The query part of a request target as parameters; nothing is decoded.
ControlQuery parseQuery(std::string_view query);

// The first `count` user-perceived characters of valid UTF-8 text.
std::string firstCharacters(std::string_view text, std::size_t count);

bool isValidUtf8(std::string_view text);

// The bytes the percent escapes stand for ("+" read as a space when asked);
// none when an escape is cut short or not hexadecimal. The bytes need not be
// UTF-8.
std::optional<std::string> percentDecoded(std::string_view text, bool plusIsSpace);
// The length of the well-formed UTF-8 sequence that starts the text, 0 when
// none does (a lone byte of 0x80 or more, an overlong form, a surrogate).
std::size_t utf8SequenceLength(std::string_view text);

struct Routed {
    int status = 200;
    std::string body;
    std::string_view contentType = jsonType;
    bool operator==(const Routed&) const = default;
};

// A local page for an exact path, or none.
using PageLookup = std::function<std::optional<std::string>(const std::string& path)>;
// The command handler: upper-cased method, path as written, parameters.
using Handler = std::function<ControlReply(const std::string& method, const std::string& path,
                                           const ControlQuery& query)>;

// Checks one request (valid UTF-8 text) in the interface's order and answers
// it: 400 for an unreadable request line or target, 405 for a method other
// than GET or POST, 403 for a host other than 127.0.0.1 or localhost, 403
// for an Origin other than "http://" and that host (the server's own pages),
// a page for a GET of its path, 403 without the X-Tuftkins header, else the
// handler.
Routed route(std::string_view request, const PageLookup& pages, const Handler& handle);

std::string_view reasonPhrase(int status);

// The complete reply: status line, headers in their fixed order, body.
std::string reply(int status, std::string_view contentType, std::string_view body);

}  // namespace ControlWire
