#include "Wire/ControlWire.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ControlWire {
namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view blankLine = "\r\n\r\n";

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

std::string_view trimmedSpacesAndTabs(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Every piece between "\r\n" separators, empty ones included.
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(crlf, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + crlf.size();
    }
}

// How the head frames its body: the Content-Length when there is one, or
// unreadable. A length that is not plain digits, a second length, or any
// Transfer-Encoding would let a proxy or a later reader cut the bytes
// differently from us, so such a request is refused rather than guessed at.
// Values past the request limit are capped just above it: such a request can
// never fit.
struct BodyFraming {
    bool readable = true;
    std::optional<std::size_t> length;
};

BodyFraming bodyFraming(std::string_view head)
{
    BodyFraming out;
    const auto all = lines(head);
    for (std::size_t i = 1; i < all.size(); ++i) {
        const std::string line = lowered(all[i]);
        if (line.rfind("transfer-encoding:", 0) == 0)
            return {false, std::nullopt};
        constexpr std::string_view name = "content-length:";
        if (line.rfind(name, 0) != 0)
            continue;
        const std::string_view value = trimmedSpacesAndTabs(std::string_view(line).substr(name.size()));
        if (out.length || value.empty())
            return {false, std::nullopt};
        std::size_t n = 0;
        for (char c : value) {
            if (c < '0' || c > '9')
                return {false, std::nullopt};
            n = std::min<std::size_t>(n * 10 + static_cast<std::size_t>(c - '0'), maxRequestBytes + 1);
        }
        out.length = n;
    }
    return out;
}

}  // namespace

Frame frame(std::string_view received)
{
    const auto end = received.find(blankLine);
    if (end == std::string_view::npos)
        return {received.size() > maxRequestBytes ? Frame::State::tooLarge : Frame::State::partial, 0};
    const std::size_t headEnd = end + blankLine.size();
    // Without a length, the request is what has come: a body sent along in
    // the same breath still belongs to it.
    const auto [readable, length] = bodyFraming(received.substr(0, end));
    if (!readable)
        return {Frame::State::malformed, 0};
    const std::size_t total = length ? headEnd + *length : received.size();
    if (total > maxRequestBytes)
        return {Frame::State::tooLarge, 0};
    if (received.size() >= total)
        return {Frame::State::complete, total};
    return {Frame::State::awaitingBody, 0};
}

bool expectsContinue(std::string_view received)
{
    const auto end = received.find(blankLine);
    if (end == std::string_view::npos)
        return false;
    const auto all = lines(received.substr(0, end));
    for (std::size_t i = 1; i < all.size(); ++i) {
        const std::string line = lowered(all[i]);
        if (line.rfind("expect:", 0) == 0 && trimmedSpacesAndTabs(std::string_view(line).substr(7)) == "100-continue")
            return true;
    }
    return false;
}

std::vector<std::string_view> split(std::string_view text, char separator, int maxSplits, bool omitEmpty)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    const auto append = [&](std::size_t end) {
        if (start == end && omitEmpty)
            return false;
        out.push_back(text.substr(start, end - start));
        return true;
    };
    if (maxSplits == 0 || text.empty()) {
        append(text.size());
        return out;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        const bool appended = append(i);
        start = i + 1;
        if (appended && maxSplits > 0 && static_cast<int>(out.size()) == maxSplits)
            break;
    }
    if (start != text.size() || !omitEmpty)
        out.push_back(text.substr(start));
    return out;
}

ControlQuery parseQuery(std::string_view query)
{
    ControlQuery out;
    for (std::string_view piece : split(query, '&', -1, true)) {
        const auto parts = split(piece, '=', 1, true);
        if (parts.size() == 2)
            out[std::string(parts[0])] = std::string(parts[1]);
    }
    return out;
}

std::size_t utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(0);
    if (c < 0x80)
        return 1;
    std::size_t extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() <= extra || byte(1) < lo || byte(1) > hi)
        return 0;
    for (std::size_t k = 2; k <= extra; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF)
            return 0;
    return extra + 1;
}

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> percentDecoded(std::string_view text, bool plusIsSpace)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            bytes += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexDigit(text[i + 1]);
            const int lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // Plain ASCII runs are the common case.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = utf8SequenceLength(text.substr(i));
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    // A character takes at least one byte, so a short text is whole.
    if (text.size() <= count)
        return std::string(text);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype cut = s.size();
    for (std::size_t taken = 0; taken < count; ++taken) {
        if (finder.toNextBoundary() < 0) {
            cut = s.size();
            break;
        }
        cut = finder.position();
    }
    return s.left(cut).toStdString();
}

Routed route(std::string_view request, const PageLookup& pages, const Handler& handle)
{
    const auto all = lines(request);
    const auto requestLine = split(all.front(), ' ', -1, true);
    if (requestLine.size() < 2)
        return {400, std::string(badRequestBody)};

    std::string method(requestLine[0]);
    std::transform(method.begin(), method.end(), method.begin(), upperAscii);
    if (method != "GET" && method != "POST")
        return {405, std::string(methodNotAllowedBody)};

    std::vector<std::string> headers;
    for (std::size_t i = 1; i < all.size() && !all[i].empty(); ++i)
        headers.push_back(lowered(all[i]));

    std::string host;
    for (const std::string& line : headers) {
        if (line.rfind("host:", 0) == 0) {
            host = std::string(trimmedSpacesAndTabs(std::string_view(line).substr(5)));
            break;
        }
    }
    const auto hostPieces = split(host, ':', -1, true);
    const std::string_view hostName = hostPieces.empty() ? std::string_view{} : hostPieces.front();
    if (hostName != "127.0.0.1" && hostName != "localhost")
        return {403, std::string(badHostBody)};

    // A browser names the page a request comes from. Only this server's own
    // pages, fetched from the host the request was sent to, may ask: a page
    // of another site or of another local server gets nothing, should it ever
    // get past the header check.
    for (const std::string& line : headers) {
        if (line.rfind("origin:", 0) != 0)
            continue;
        if (trimmedSpacesAndTabs(std::string_view(line).substr(7)) != "http://" + host)
            return {403, std::string(badOriginBody)};
    }

    const auto target = split(requestLine[1], '?', 1, true);
    // A target of nothing but "?" names no path.
    if (target.empty())
        return {400, std::string(badRequestBody)};
    const std::string path(target[0]);

    if (method == "GET" && pages) {
        if (auto page = pages(path))
            return {200, std::move(*page), htmlType};
    }

    const bool hasKey = std::any_of(headers.begin(), headers.end(),
                                    [](const std::string& line) { return line.rfind("x-tuftkins:", 0) == 0; });
    if (!hasKey)
        return {403, std::string(missingHeaderBody)};

    ControlQuery query = target.size() > 1 ? parseQuery(target[1]) : ControlQuery{};
    if (method == "POST") {
        const auto at = request.find(blankLine);
        if (at != std::string_view::npos) {
            const std::string_view body = request.substr(at + blankLine.size());
            if (!body.empty())
                query["_body"] = firstCharacters(body, maxBodyCharacters);
        }
    }

    ControlReply answer = handle ? handle(method, path, query) : ControlReply{404, "{}"};
    return {answer.status, std::move(answer.body), jsonType};
}

std::string_view reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    default: return "OK";
    }
}

std::string reply(int status, std::string_view contentType, std::string_view body)
{
    std::string out;
    out.reserve(body.size() + 400);
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += reasonPhrase(status);
    out += "\r\nContent-Type: ";
    out += contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(body.size());
    out += "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\n";
    if (contentType.rfind("text/html", 0) == 0)
        out += "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; "
               "style-src 'unsafe-inline'; img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    return out;
}

}  // namespace ControlWire
