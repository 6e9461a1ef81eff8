#pragma once
// The stored forms of the world's records: the grove ("grove.v1") and the
// bonsai book ("bonsai.v1"), and the rules every stored record is read by: a
// record is read entry by entry, so an entry that no longer reads costs only
// itself, and a stored value that lost anything is kept under "<key>.bad"
// before anything overwrites it.

#include "Bonsai/BonsaiRecord.h"
#include "Engine/StrictJson.h"
#include "Grove/Grove.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class Defaults;

namespace Records {

using Log = std::function<void(const std::string&)>;

// Tallies the parts of one stored value that do not read while the rest is
// read: each part is read on its own, and one that throws StrictJson::Reject
// or nlohmann::json::exception is left out and counted.
class Entries {
public:
    // True when `read` ran through.
    template <class Read>
    bool attempt(const Read& read);
    // Each element of an array on its own; throws StrictJson::Reject when
    // `j` is not an array.
    template <class Read>
    void eachElement(const nlohmann::json& j, const Read& read);
    // Each member (name, value) of an object on its own; throws
    // StrictJson::Reject when `j` is not an object.
    template <class Read>
    void eachMember(const nlohmann::json& j, const Read& read);
    // The values `read(element)` gives for the elements of an array, in
    // order, each read on its own as eachElement does.
    template <class Read>
    auto elements(const nlohmann::json& j, const Read& read)
        -> std::vector<std::decay_t<std::invoke_result_t<const Read&, const nlohmann::json&>>>;
    // The values `read(value)` gives for the members of an object, by name,
    // each read on its own as eachMember does.
    template <class Read>
    auto members(const nlohmann::json& j, const Read& read)
        -> std::map<std::string, std::decay_t<std::invoke_result_t<const Read&, const nlohmann::json&>>>;
    std::int64_t skipped() const { return skipped_; }
    // Parts a nested decoder left out, counted here too.
    void add(std::int64_t skipped) { skipped_ += skipped; }

private:
    std::int64_t skipped_ = 0;
};

// Reads the record under `key` entry by entry: `decode(value, entries)`
// builds it, reading its entries through `entries`, and throws
// StrictJson::Reject (or nlohmann::json::exception) only when the value
// cannot be read at all. Nothing when absent. Unreadable as a whole: kept
// aside and logged, nothing returned. When entries were left out, the stored
// value is kept aside before the next save can overwrite it, and one line
// says how many `what` ("step(s)") were skipped. A value already kept aside
// is neither kept nor logged again: a record read at every use (a chat
// history) says so once.
template <class Decode>
auto readEntries(Defaults& defaults, const std::string& key, const Log& log, const std::string& what,
                 const Decode& decode)
    -> std::optional<std::invoke_result_t<const Decode&, const nlohmann::json&, Entries&>>;

// A list of texts (the roster, the away lists): entries that are not text
// are skipped, the rest kept in order.
std::optional<std::vector<std::string>> readStrings(Defaults& defaults, const std::string& key, const Log& log);

// How many bad stored values each key keeps: the newest under "<key>.bad",
// older ones under "<key>.bad.2" and on; the oldest beyond them is dropped.
inline constexpr std::size_t badCopies = 3;
// The keys of the copies, newest first.
std::vector<std::string> badKeys(const std::string& key);
// Keeps `raw` as the newest copy, moving the older ones a slot down. False,
// and nothing written, when a copy of this very value is already kept.
bool keepAside(Defaults& defaults, const std::string& key, const nlohmann::json& raw);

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

// The non-template half of read(): keeps the raw value aside and logs when
// it was not kept already.
void keepUnreadable(Defaults& defaults, const std::string& key, const nlohmann::json& raw,
                    const std::function<void(const std::string&)>& log);
// The non-template half of readEntries() for a value some of whose entries
// were skipped.
void keepSkipped(Defaults& defaults, const std::string& key, const nlohmann::json& raw, std::int64_t skipped,
                 const std::string& what, const Log& log);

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

template <class Read>
bool Records::Entries::attempt(const Read& read)
{
    try {
        read();
        return true;
    } catch (const StrictJson::Reject&) {
    } catch (const nlohmann::json::exception&) {}
    ++skipped_;
    return false;
}

template <class Read>
void Records::Entries::eachElement(const nlohmann::json& j, const Read& read)
{
    for (const nlohmann::json& element : StrictJson::array(j))
        attempt([&] { read(element); });
}

template <class Read>
void Records::Entries::eachMember(const nlohmann::json& j, const Read& read)
{
    for (const auto& member : StrictJson::object(j).items())
        attempt([&] { read(member.key(), member.value()); });
}

template <class Read>
auto Records::Entries::elements(const nlohmann::json& j, const Read& read)
    -> std::vector<std::decay_t<std::invoke_result_t<const Read&, const nlohmann::json&>>>
{
    std::vector<std::decay_t<std::invoke_result_t<const Read&, const nlohmann::json&>>> out;
    eachElement(j, [&](const nlohmann::json& element) { out.push_back(read(element)); });
    return out;
}

template <class Read>
auto Records::Entries::members(const nlohmann::json& j, const Read& read)
    -> std::map<std::string, std::decay_t<std::invoke_result_t<const Read&, const nlohmann::json&>>>
{
    std::map<std::string, std::decay_t<std::invoke_result_t<const Read&, const nlohmann::json&>>> out;
    // The value is read before its name is entered: one that throws leaves no entry.
    eachMember(j, [&](const std::string& name, const nlohmann::json& value) { out[name] = read(value); });
    return out;
}

template <class Decode>
auto Records::readEntries(Defaults& defaults, const std::string& key, const Log& log, const std::string& what,
                          const Decode& decode)
    -> std::optional<std::invoke_result_t<const Decode&, const nlohmann::json&, Entries&>>
{
    const nlohmann::json* found = defaults.find(key);
    if (!found)
        return std::nullopt;
    Entries entries;
    std::optional<std::invoke_result_t<const Decode&, const nlohmann::json&, Entries&>> value;
    try {
        value = decode(*found, entries);
    } catch (const StrictJson::Reject&) {
    } catch (const nlohmann::json::exception&) {}
    if (value && entries.skipped() == 0)
        return value;
    // A copy, and only of a damaged record: keeping it aside writes to the
    // store the pointer points into.
    const nlohmann::json stored = *found;
    if (!value)
        keepUnreadable(defaults, key, stored, log);
    else
        keepSkipped(defaults, key, stored, entries.skipped(), what, log);
    return value;
}
