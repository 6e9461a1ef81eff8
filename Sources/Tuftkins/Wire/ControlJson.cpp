#include "Wire/ControlJson.h"

#include "Wire/ControlWire.h"

#include <charconv>
#include <cmath>

namespace ControlJson {

void appendQuoted(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // JSON text is UTF-8: a byte that starts no character becomes U+FFFD.
            const std::size_t n = ControlWire::utf8SequenceLength(text.substr(i));
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

std::string quoted(std::string_view text)
{
    std::string out;
    appendQuoted(out, text);
    return out;
}

std::string decimal(double value)
{
    if (!std::isfinite(value))
        return "null";
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string out(buffer, result.ptr);
    if (out.find('.') == std::string::npos)
        out += ".0";
    return out;
}

std::int64_t cut(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854774784.0;  // the largest double below 2^63
    if (value >= limit)
        return static_cast<std::int64_t>(limit);
    if (value <= -limit)
        return -static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(value);
}

double round2(double value) { return std::round(value * 100) / 100; }

std::string okError(std::string_view message)
{
    std::string out = R"({"ok":false,"error":)";
    appendQuoted(out, message);
    out += '}';
    return out;
}

}  // namespace ControlJson
