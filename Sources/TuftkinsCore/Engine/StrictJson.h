#pragma once
// Readers for stored records that accept exactly one JSON type each: anything
// else throws StrictJson::Reject, and the caller drops the record (or the
// item) it was reading. Writers refuse numbers JSON cannot hold.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace StrictJson {

struct Reject {};

using json = nlohmann::json;

inline double number(const json& v)
{
    if (!v.is_number())
        throw Reject{};
    return v.get<double>();
}

// A whole number that fits a signed 64-bit integer, never read through a double.
inline std::int64_t integer(const json& v)
{
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw Reject{};
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    throw Reject{};
}

// A whole number from 0 to 2^64 - 1, exactly as stored.
inline std::uint64_t unsignedInteger(const json& v)
{
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(v.get<std::int64_t>());
    throw Reject{};
}

inline std::string text(const json& v)
{
    if (!v.is_string())
        throw Reject{};
    return v.get<std::string>();
}

inline bool boolean(const json& v)
{
    if (!v.is_boolean())
        throw Reject{};
    return v.get<bool>();
}

inline const json& required(const json& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end())
        throw Reject{};
    return *it;
}

// The member, or null when it is missing (and, where `nullIsAbsent`, null).
inline const json* optional(const json& o, const char* key, bool nullIsAbsent = false)
{
    const auto it = o.find(key);
    if (it == o.end() || (nullIsAbsent && it->is_null()))
        return nullptr;
    return &*it;
}

inline const json& object(const json& v)
{
    if (!v.is_object())
        throw Reject{};
    return v;
}

inline const json& array(const json& v)
{
    if (!v.is_array())
        throw Reject{};
    return v;
}

// What `read` gives for each element of an array, in order: one element that
// does not read rejects the whole array, as one member of the wrong type does.
template <class Read>
auto arrayOf(const json& v, const Read& read)
    -> std::vector<std::decay_t<std::invoke_result_t<const Read&, const json&>>>
{
    std::vector<std::decay_t<std::invoke_result_t<const Read&, const json&>>> out;
    for (const json& element : array(v))
        out.push_back(read(element));
    return out;
}

// A number to store; NaN and infinities are refused as JSON cannot hold them.
inline json storable(double d)
{
    if (!std::isfinite(d))
        throw json::other_error::create(555, "number is not finite", nullptr);
    return d;
}

}  // namespace StrictJson
