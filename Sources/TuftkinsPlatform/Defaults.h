#pragma once
// The settings store: one JSON object kept in memory and, when it has a file,
// written whole and atomically on every change: a temporary file is written
// and fsynced, renamed over the file, and the folder is fsynced so that the
// rename itself survives a crash (two fsyncs a write). Values keep their JSON
// types, so 64-bit integers stay exact. The file and its temporary files are
// readable by the user only: they hold the chat history and the user's name.
//
// A file that cannot be parsed is moved aside, reported, and never written
// over; the store then starts from the last good copy, "<file>.last-good",
// made each time the file was read cleanly at start. A file that is there
// but cannot be opened or read (no access, a link to a volume not mounted
// yet) is reported too, and nothing of the run is saved: neither it nor the
// last good copy is written over, and the store runs from that copy. Only a
// file that is not there at all is "no settings yet".
//
// A file that is a link stays one: writes go to where it leads.
//
// A value that changes many times a second (a time stamp) would cost a whole
// write each time: a store told to deferWrites() keeps every change in memory
// at once and leaves the write to the next flush(), and its owner flushes it
// often.
//
// A value that drifts while nothing happens (snow settling on a roof, hours
// together ticking up) is not worth a write of its own: setDrifting() keeps
// it in memory and lets it ride along with the next write of a change the
// user would miss, or with flushAll() (at quit, and now and then). A store
// at rest is not written at all.
//
// The file is compact JSON; a file written indented by an older version
// reads the same.
//
// A write that fails (a full disk) keeps the change waiting: the next change
// or flush() tries again, and saveProblem() says why it failed until a write
// succeeds. unsavedKeys() names what has not reached the file.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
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
    // Writes `text` whole to a new file at `path` and makes it durable; on
    // failure sets `err` to the errno value and returns false.
    using FileWriter = std::function<bool(const std::filesystem::path& path, const std::string& text, int& err)>;
    // The writer every write goes through; tests stand in a full disk.
    void setFileWriter(FileWriter writer) { writeFile_ = std::move(writer); }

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
    // Sets a value that drifts at rest: in memory now, for every reader; the
    // file gets it with the next write for any other change, or flushAll().
    void setDrifting(const std::string& key, nlohmann::json value);
    // Writes the file now if a change has not reached it yet; values that
    // only drifted wait.
    void flush();
    // flush(), and values that only drifted go out too.
    void flushAll();
    bool unwritten() const { return unwritten_; }
    // A drifting value has not reached the file yet.
    bool drifted() const { return drifted_; }
    // From now on changes wait for the next flush(), so many changes close
    // together cost one write; the owner flushes at least once a second and
    // at quit.
    void deferWrites() { deferred_ = true; }

    // Why the last write failed, while no write has succeeded since; or why
    // nothing of this run is saved.
    const std::optional<std::string>& saveProblem() const { return saveProblem_; }
    // Nothing of this run is written: the file could not be read, or could
    // not be kept aside.
    bool savingStopped() const { return stopped_; }
    // The keys changed since the file was last written, in order; none for a
    // store without a file.
    std::vector<std::string> unsavedKeys() const { return {unsaved_.begin(), unsaved_.end()}; }
    // The store could not be read at start and was restored from this copy.
    const std::optional<std::filesystem::path>& restoredFrom() const { return restoredFrom_; }
    // The last good copy of `file`.
    static std::filesystem::path lastGoodFile(const std::filesystem::path& file);

    const std::optional<std::filesystem::path>& file() const { return file_; }
    // Times the file could not be written.
    std::int64_t failedWrites() const { return failedWrites_; }
    // Times the whole file was written.
    std::int64_t writes() const { return writes_; }
    // Bytes of the file written in all.
    std::int64_t bytesWritten() const { return bytesWritten_; }

private:
    void changed();
    void noteUnsaved(const std::string& key);
    void write();
    bool writeWhole(const std::filesystem::path& target, const std::string& text, int& err);
    void removeStaleTemporaries(const std::filesystem::path& file) const;
    // Reads the last good copy into the store; false when there is none to read.
    bool loadLastGood();
    void cannotRead(int err);
    void stopSaving(std::string why);

    nlohmann::json values_ = nlohmann::json::object();
    std::optional<std::filesystem::path> file_;
    LogSink log_;
    FileWriter writeFile_;
    std::optional<std::string> saveProblem_;
    std::optional<std::filesystem::path> restoredFrom_;
    bool deferred_ = false;
    bool stopped_ = false;
    std::set<std::string> unsaved_;
    std::int64_t failedWrites_ = 0;
    std::int64_t writes_ = 0;
    std::int64_t bytesWritten_ = 0;
    // A change is in memory but not yet in the file.
    bool unwritten_ = false;
    // A drifting value is in memory but not yet in the file.
    bool drifted_ = false;
};
