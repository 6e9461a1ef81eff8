#pragma once
// The settings store: one JSON object kept in memory and, when it has a file,
// written whole and atomically on every change: a temporary file is written
// and fsynced, renamed over the file, and the folder is fsynced so that the
// rename itself survives a crash (two fsyncs a write). Values keep their JSON
// types, so 64-bit integers stay exact. A file that cannot be read is moved
// aside, reported, and never written over.
//
// A value that changes many times a second (a time stamp) would cost a whole
// write each time; setSoon() keeps it in memory at once and leaves the write
// to the next flush() or the next write of any other change.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Defaults {
public:
    // Receives one finished log line, without a line break.
    using LogSink = std::function<void(const std::string& line)>;

    // In memory only: nothing is read or written.
    Defaults() = default;
    // Reads `file` now (a missing file is an empty store); every change
    // rewrites it. `now` names a file moved aside (seconds since 1970).
    Defaults(std::filesystem::path file, LogSink log, std::int64_t now);

    const nlohmann::json* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Any JSON number.
    std::optional<double> number(std::string_view key) const;
    // An integer, or a finite number with no fractional part that fits.
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    // The strings of an array, in order; elements of other types are skipped.
    std::optional<std::vector<std::string>> strings(std::string_view key) const;

    void set(const std::string& key, nlohmann::json value);
    // Several values in one write.
    void set(std::vector<std::pair<std::string, nlohmann::json>> values);
    void remove(const std::string& key);
    // Sets the value in memory now, for every reader at once; the file gets
    // it with the next write, which flush() makes when nothing else did.
    void setSoon(const std::string& key, nlohmann::json value);
    // Writes the file now if a value set soon has not reached it yet.
    void flush();
    bool unwritten() const { return unwritten_; }

    const std::optional<std::filesystem::path>& file() const { return file_; }
    // Times the file could not be written.
    std::int64_t failedWrites() const { return failedWrites_; }
    // Times the whole file was written.
    std::int64_t writes() const { return writes_; }

private:
    void write();

    nlohmann::json values_ = nlohmann::json::object();
    std::optional<std::filesystem::path> file_;
    LogSink log_;
    std::int64_t failedWrites_ = 0;
    std::int64_t writes_ = 0;
    // A value set soon is in memory but not yet in the file.
    bool unwritten_ = false;
};
