#include "Wire/ControlParams.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace ControlParams {
namespace {

// The C locale, made once per process: the application sets the user's
// locale, whose decimal separator must not change how numbers are read.
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

std::optional<std::string> text(const ControlQuery& query, const std::string& name)
{
    const auto it = query.find(name);
    if (it == query.end())
        return std::nullopt;
    return it->second;
}

std::string decoded(std::string_view raw)
{
    const auto out = ControlWire::percentDecoded(raw, true);
    if (!out || !ControlWire::isValidUtf8(*out))
        return std::string(raw);
    return *out;
}

std::optional<std::string> decodedText(const ControlQuery& query, const std::string& name)
{
    const auto raw = text(query, name);
    if (!raw)
        return std::nullopt;
    return decoded(*raw);
}

std::optional<std::int64_t> parseInteger(std::string_view raw)
{
    std::string_view digits = raw;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Read with the sign attached so the most negative value fits.
    const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> integer(const ControlQuery& query, const std::string& name)
{
    const auto raw = text(query, name);
    return raw ? parseInteger(*raw) : std::nullopt;
}

std::optional<std::int32_t> processID(const ControlQuery& query, const std::string& name)
{
    const auto id = integer(query, name);
    if (!id || *id <= 0 || *id > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*id);
}

std::optional<double> parseNumber(std::string_view raw)
{
    // strtod would skip leading white space; the whole value must be the number.
    if (raw.empty() || raw.front() == ' ' || (raw.front() >= '\t' && raw.front() <= '\r'))
        return std::nullopt;
    const std::string s(raw);
    if (s.find('\0') != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(s.c_str(), &end, cLocale());
    if (end != s.c_str() + s.size())
        return std::nullopt;
    return value;
}

std::optional<double> number(const ControlQuery& query, const std::string& name)
{
    const auto raw = text(query, name);
    return raw ? parseNumber(*raw) : std::nullopt;
}

bool flag(const ControlQuery& query, const std::string& name)
{
    const auto raw = text(query, name);
    return raw && *raw == "1";
}

}  // namespace ControlParams
