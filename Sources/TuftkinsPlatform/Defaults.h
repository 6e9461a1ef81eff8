#pragma once
// The settings store: one JSON object kept in memory and, when it has a file,
// written whole and atomically (temporary file, fsync, rename) on every
// change. Values keep their JSON types, so 64-bit integers stay exact. A file
// that cannot be read is moved aside, reported, and never written over.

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
    // An array whose every element is a string.
    std::optional<std::vector<std::string>> strings(std::string_view key) const;

    void set(const std::string& key, nlohmann::json value);
    // Several values in one write.
    void set(std::vector<std::pair<std::string, nlohmann::json>> values);
    void remove(const std::string& key);

    const std::optional<std::filesystem::path>& file() const { return file_; }
    // Times the file could not be written.
    std::int64_t failedWrites() const { return failedWrites_; }

private:
    void write();

    nlohmann::json values_ = nlohmann::json::object();
    std::optional<std::filesystem::path> file_;
    LogSink log_;
    std::int64_t failedWrites_ = 0;
};
