#pragma once
// The forms in which commands read their parameters. Values reach the
// dispatcher exactly as the request sent them; each command decides how to
// read each one.

#include "Wire/ControlWire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ControlParams {

// The value as it arrived, or none.
std::optional<std::string> text(const ControlQuery& query, const std::string& name);

// "+" read as a space, then percent escapes resolved; the raw value, "+"
// signs included, when an escape is invalid or the result is not UTF-8.
std::string decoded(std::string_view raw);
std::optional<std::string> decodedText(const ControlQuery& query, const std::string& name);

// A signed decimal integer, the whole value; anything else, overflow
// included, is none.
std::optional<std::int64_t> parseInteger(std::string_view raw);
std::optional<std::int64_t> integer(const ControlQuery& query, const std::string& name);
// A process id: a positive integer that fits 32 bits; anything else is none.
std::optional<std::int32_t> processID(const ControlQuery& query, const std::string& name);

// A decimal floating-point number as the C locale reads it, the whole value.
std::optional<double> parseNumber(std::string_view raw);
std::optional<double> number(const ControlQuery& query, const std::string& name);

// True only for exactly "1".
bool flag(const ControlQuery& query, const std::string& name);

}  // namespace ControlParams
