#pragma once
// The pieces of the interface's JSON replies, written by hand so members keep
// their order and numbers their exact form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ControlJson {

// A JSON string: quotation marks, backslashes and control characters escaped,
// bytes that are not UTF-8 replaced by U+FFFD.
std::string quoted(std::string_view text);
void appendQuoted(std::string& out, std::string_view text);

// The shortest text that reads back as the same value, always with a
// fractional part ("1.0", "0.25"); null for a value JSON cannot hold.
std::string decimal(double value);

// The value cut toward zero, kept inside the 64-bit range (NaN gives 0).
std::int64_t cut(double value);

// Rounded to two decimals, halves away from zero.
double round2(double value);

std::string okError(std::string_view message);

}  // namespace ControlJson
