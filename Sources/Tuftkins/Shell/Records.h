#pragma once
// The stored forms of the world's records: the grove ("grove.v1") and the
// bonsai book ("bonsai.v1"), and the rule for a stored record that no longer
// reads: it is kept under "<key>.bad" before anything overwrites it.

#include "Bonsai/BonsaiRecord.h"
#include "Grove/Grove.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

class Defaults;

namespace Records {

// Absent members are left out; numbers that are not finite throw
// nlohmann::json::exception (the caller then keeps the stored value).
nlohmann::json encodeGrove(const Grove& grove);
// Every member is optional; one present with a wrong type makes the whole
// record unreadable. A plant or house that does not read is dropped alone.
// A featured index that names no stored plant is dropped; one whose plant
// was dropped leaves the corner empty (-1).
struct GroveRead {
    Grove grove;
    std::int64_t skipped = 0;  // plants and houses dropped
};
std::optional<GroveRead> decodeGroveRecord(const nlohmann::json& j);
std::optional<Grove> decodeGrove(const nlohmann::json& j);
// Reads the grove under `key`: nothing when absent or when the value is not
// a grove at all (then it is kept under "<key>.bad" and logged). When any
// plant or house is dropped, the whole stored value is kept under
// "<key>.bad" before the next save can overwrite it, and one line is logged.
std::optional<Grove> readGrove(Defaults& defaults, const std::string& key,
                               const std::function<void(const std::string&)>& log);

nlohmann::json encodeBonsaiBook(const BonsaiBook& book);
// Reads the book under `key` tree by tree: nothing when absent or when the
// value is not a book at all (then it is kept under "<key>.bad" and logged).
// Trees that do not read are skipped; when any is, the whole stored value is
// kept under "<key>.bad" before the next save can overwrite it, and one line
// is logged.
std::optional<BonsaiBook> readBonsaiBook(Defaults& defaults, const std::string& key,
                                         const std::function<void(const std::string&)>& log);

// Reads the record under `key`: nothing when absent. When it is present but
// `decode` rejects it, the raw value is copied to "<key>.bad", one line is
// logged and nothing is returned.
template <class T>
std::optional<T> read(Defaults& defaults, const std::string& key,
                      const std::function<std::optional<T>(const nlohmann::json&)>& decode,
                      const std::function<void(const std::string&)>& log);

// Reads a finite number under `key` (an integer counts): nothing when absent;
// any other value is kept under "<key>.bad", one line is logged, and nothing
// is returned.
std::optional<double> readNumber(Defaults& defaults, const std::string& key,
                                 const std::function<void(const std::string&)>& log);

// The non-template half of read(): keeps the raw value aside and logs.
void keepUnreadable(Defaults& defaults, const std::string& key, const nlohmann::json& raw,
                    const std::function<void(const std::string&)>& log);

}  // namespace Records

#include "Defaults.h"

template <class T>
std::optional<T> Records::read(Defaults& defaults, const std::string& key,
                               const std::function<std::optional<T>(const nlohmann::json&)>& decode,
                               const std::function<void(const std::string&)>& log)
{
    const nlohmann::json* raw = defaults.find(key);
    if (!raw)
        return std::nullopt;
    std::optional<T> value;
    try {
        value = decode(*raw);
    } catch (const nlohmann::json::exception&) {
        value.reset();
    }
    if (!value)
        keepUnreadable(defaults, key, *raw, log);
    return value;
}
