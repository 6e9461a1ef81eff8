// Reading one script message into an OfficeEvent, and writing an event back
// as JSON (the stored log's dictionary and the keyed coding form).

#include "Office/Office.h"
#include "Office/OfficeTextRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

// A string member trimmed, without line breaks (unless `keepLineBreaks`)
// and cut to `limit` characters; nothing when it is absent, not a string or
// empty once trimmed.
std::optional<std::string> eventText(const json& object, const char* key, std::size_t limit, bool keepLineBreaks,
                                     const OfficeText& text)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const std::string& raw = it->get_ref<const std::string&>();
    const std::string_view trimmed = OfficeTextRules::trimmed(raw, OfficeTextRules::isWhiteOrLineBreak);
    std::string kept;
    std::size_t count = 0;
    for (const std::string& character : text.characters(trimmed)) {
        // A line break stands alone as a character (CR LF is one): drop it
        // whole, with nothing in its place.
        if (!keepLineBreaks && OfficeTextRules::isLineBreak(OfficeTextRules::firstScalar(character).value))
            continue;
        if (count == limit)
            break;
        kept += character;
        ++count;
    }
    if (kept.empty())
        return std::nullopt;
    return kept;
}

bool sourceCharacterAllowed(const std::string& character, const OfficeText& text)
{
    if (character == "-" || character == "_")
        return true;
    const char32_t first = OfficeTextRules::firstScalar(character).value;
    return text.isLetterOrNumber(first);
}

template <class Json>
void writeEvent(Json& j, const OfficeEvent& event)
{
    j = Json::object();
    j["source"] = event.source;
    j["kind"] = event.kind;
    j["title"] = event.title;
    if (event.detail)
        j["detail"] = *event.detail;
    if (event.amount)
        j["amount"] = *event.amount;
    j["severity"] = std::string(rawValue(event.severity));
    if (event.link)
        j["link"] = *event.link;
    j["at"] = event.at;
}

template <class Json>
std::string requiredText(const Json& j, const char* key)
{
    const auto& value = j.at(key);
    if (!value.is_string())
        throw Json::type_error::create(302, std::string("\"") + key + "\" is not a string", &value);
    return value.template get<std::string>();
}

template <class Json>
const Json* presentMember(const Json& j, const char* key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return nullptr;
    return &*it;
}

template <class Json>
double numberValue(const Json& value, const char* key)
{
    if (!value.is_number())
        throw Json::type_error::create(302, std::string("\"") + key + "\" is not a number", &value);
    return value.template get<double>();
}

template <class Json>
void readEvent(const Json& j, OfficeEvent& event)
{
    if (!j.is_object())
        throw Json::type_error::create(302, "an office event is an object", &j);
    OfficeEvent read;
    read.source = requiredText(j, "source");
    read.kind = requiredText(j, "kind");
    read.title = requiredText(j, "title");
    if (const Json* detail = presentMember(j, "detail")) {
        if (!detail->is_string())
            throw Json::type_error::create(302, "\"detail\" is not a string", detail);
        read.detail = detail->template get<std::string>();
    }
    if (const Json* amount = presentMember(j, "amount"))
        read.amount = numberValue(*amount, "amount");
    const auto severity = parseOfficeSeverity(requiredText(j, "severity"));
    if (!severity)
        throw Json::other_error::create(501, "unknown office severity", &j);
    read.severity = *severity;
    if (const Json* link = presentMember(j, "link")) {
        if (!link->is_string())
            throw Json::type_error::create(302, "\"link\" is not a string", link);
        read.link = link->template get<std::string>();
    }
    read.at = numberValue(j.at("at"), "at");
    event = std::move(read);
}

// The message with every number too large for a double written as null. The
// JSON reader refuses such numbers outright; the rules want them read as
// infinite, which no member accepts: null fails every member the same way
// (a bad amount or severity, a missing text, the current time).
std::string overflowsAsNull(std::string_view data)
{
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size();) {
        const char c = data[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < data.size() && data[end] != '"')
                end += data[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, data.size());
            out.append(data.substr(i, end - i));
            i = end;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i + 1;
            while (end < data.size() && std::string_view("0123456789.eE+-").find(data[end]) != std::string_view::npos)
                ++end;
            const std::string_view token = data.substr(i, end - i);
            double value = 0;
            const auto read = std::from_chars(token.data(), token.data() + token.size(), value);
            // Out of range with a negative exponent is an underflow, read as 0.
            const bool overflow = read.ec == std::errc::result_out_of_range &&
                                  token.find("e-") == std::string_view::npos &&
                                  token.find("E-") == std::string_view::npos;
            out += overflow ? std::string_view("null") : token;
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

nlohmann::json readMessage(std::string_view data)
{
    try {
        return nlohmann::json::parse(data.begin(), data.end());
    } catch (const nlohmann::json::out_of_range& overflow) {
        if (overflow.id != 406)
            throw;
    }
    const std::string tamed = overflowsAsNull(data);
    return nlohmann::json::parse(tamed.begin(), tamed.end());
}

}  // namespace

OfficeEvent OfficeEvent::parse(std::string_view data, double now, const OfficeText& text)
{
    // Checked before reading, so an oversized message costs nothing.
    if (data.size() > maxBytes)
        throw ParseError(ParseError::NotJSON{});
    nlohmann::json object;
    try {
        object = readMessage(data);
    } catch (const nlohmann::json::exception&) {
        throw ParseError(ParseError::NotJSON{});
    }
    if (!object.is_object())
        throw ParseError(ParseError::NotJSON{});

    OfficeEvent event;
    auto source = eventText(object, "source", 24, false, text);
    if (!source)
        throw ParseError(ParseError::Missing{"source"});
    event.source = text.lowercased(*source);
    for (const std::string& character : text.characters(event.source))
        if (!sourceCharacterAllowed(character, text))
            throw ParseError(ParseError::Bad{"source"});

    auto title = eventText(object, "title", 80, false, text);
    if (!title)
        throw ParseError(ParseError::Missing{"title"});
    event.title = std::move(*title);

    const auto kind = eventText(object, "kind", 32, false, text);
    event.kind = kind ? text.lowercased(*kind) : std::string("event");

    if (const auto it = object.find("severity"); it != object.end()) {
        const auto severity = it->is_string() ? parseOfficeSeverity(it->get_ref<const std::string&>()) : std::nullopt;
        if (!severity)
            throw ParseError(ParseError::Bad{"severity"});
        event.severity = *severity;
    }

    if (const auto it = object.find("amount"); it != object.end()) {
        // A number that overflowed while reading is infinite: refused like
        // any other value JSON cannot carry.
        double amount = 0;
        if (it->is_boolean())
            amount = it->get<bool>() ? 1 : 0;
        else if (it->is_number())
            amount = it->get<double>();
        else
            throw ParseError(ParseError::Bad{"amount"});
        if (!std::isfinite(amount))
            throw ParseError(ParseError::Bad{"amount"});
        event.amount = amount;
    }

    if (auto link = eventText(object, "link", 300, false, text)) {
        const std::string_view l = *link;
        if (l.starts_with("https://") || l.starts_with("http://"))
            event.link = std::move(*link);
    }

    event.at = now;
    if (const auto it = object.find("at"); it != object.end() && it->is_number()) {
        const double at = it->get<double>();
        if (std::isfinite(at) && std::abs(at - now) < Office::keepSeconds)
            event.at = at;
    }

    event.detail = eventText(object, "detail", 280, true, text);
    return event;
}

nlohmann::json OfficeEvent::json() const
{
    nlohmann::json j;
    writeEvent(j, *this);
    return j;
}

void to_json(nlohmann::json& j, const OfficeEvent& event) { writeEvent(j, event); }
void to_json(nlohmann::ordered_json& j, const OfficeEvent& event) { writeEvent(j, event); }
void from_json(const nlohmann::json& j, OfficeEvent& event) { readEvent(j, event); }
void from_json(const nlohmann::ordered_json& j, OfficeEvent& event) { readEvent(j, event); }
