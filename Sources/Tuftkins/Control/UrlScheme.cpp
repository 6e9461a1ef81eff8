#include "Control/UrlScheme.h"

#include "Care/Care.h"
#include "Control/ControlDispatcher.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

namespace UrlScheme {

namespace {

std::string schemeLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Commands a link may run through the dispatcher: the troupe's signals and
// commands that hide, show or start focus. None of them spends credits,
// deletes or writes anything the user made; ending a focus session is left
// to the menu and the API, as any page could end the user's.
bool harmlessCommand(const std::string& command)
{
    static constexpr std::array<std::string_view, 3> others{"hide", "show", "focus"};
    for (const auto o : others)
        if (command == o)
            return true;
    return parseSignal(command).has_value();
}

}  // namespace

std::string encodeValue(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        const bool keep = c >= 0 && (u_isalpha(c) || u_isdigit(c));
        for (std::int32_t k = start; k < i; ++k) {
            if (keep) {
                out += static_cast<char>(bytes[k]);
            } else {
                out += '%';
                out += hex[bytes[k] >> 4];
                out += hex[bytes[k] & 15];
            }
        }
    }
    return out;
}

std::optional<Opened> parse(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || schemeLowered(url.substr(0, colon)) != scheme)
        return std::nullopt;
    std::string_view rest = url.substr(colon + 1);
    if (const auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    std::string_view query;
    if (const auto q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    Opened opened;
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view host = rest.substr(0, slash);
        if (const auto at = host.rfind('@'); at != std::string_view::npos)
            host.remove_prefix(at + 1);
        if (const auto port = host.find(':'); port != std::string_view::npos)
            host = host.substr(0, port);
        opened.command = schemeLowered(host);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    opened.command += rest;

    for (const auto item : ControlWire::split(query, '&', -1, true)) {
        const auto equals = item.find('=');
        const std::string name =
            ControlWire::percentDecoded(item.substr(0, equals), false).value_or(std::string(item.substr(0, equals)));
        if (name == "_body")
            continue;
        if (equals == std::string_view::npos) {
            opened.parameters.erase(name);
            continue;
        }
        const std::string_view raw = item.substr(equals + 1);
        const auto value = ControlWire::percentDecoded(raw, false);
        // A value whose escapes are broken goes on as it came.
        opened.parameters[name] =
            value && ControlWire::isValidUtf8(*value) ? encodeValue(*value) : std::string(raw);
    }
    return opened;
}

Use use(std::string_view command)
{
    const std::string c = ControlDispatcher::normalisedPath(command);
    if (c == "chat") return Use::chat;
    if (c == "journal") return Use::journal;
    if (c == "scrapbook") return Use::scrapbook;
    if (c == "wrapped") return Use::wrapped;
    if (c == "demo") return Use::demo;
    if (c == "forest") return Use::forest;
    if (c == "recap") return Use::recap;
    if (c == "card") return Use::card;
    return harmlessCommand(c) ? Use::forward : Use::refuse;
}

}  // namespace UrlScheme
