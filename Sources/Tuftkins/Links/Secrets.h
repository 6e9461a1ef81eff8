#pragma once
// The link secrets, kept apart from the settings in one small file only the
// user can read: <data>/Tuftkins/secrets.json, a JSON object of names to
// texts, in a folder of mode 700 and written as a 600 file renamed into place.
// The file is read once per run; from then on the copy in memory is the truth
// and every change rewrites the file whole. A file with something other than
// texts in it keeps its texts, and is first copied aside whole
// ("secrets.json.bad", then "secrets.json.bad-2" ...), with a line in the log.
// A secret replaced or removed leaves those copies too: a key the user
// replaced because it leaked does not stay on disk. The screen link reads its secret
// from its subscription thread while the main thread may change it, so every
// access goes through one lock.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class Secrets {
public:
    // Receives one finished log line; never a secret.
    using LogSink = std::function<void(const std::string& line)>;

    // `folder` is the application's data folder (created on first use).
    explicit Secrets(std::filesystem::path folder, LogSink log = nullptr);

    std::optional<std::string> get(const std::string& name);
    // Stores the value and writes the file; false when the file could not be
    // written (the value is still kept for this run).
    bool set(const std::string& value, const std::string& name);
    // Removes the name (when there) and writes the file; false when it could
    // not be written.
    bool remove(const std::string& name);

    std::filesystem::path file() const { return folder_ / "secrets.json"; }

private:
    void loadLocked();
    bool saveLocked();
    void keepAside(const std::string& content);
    // Takes `value` out of every copy kept aside.
    void forgetAside(const std::string& value);
    std::filesystem::path asideFile(int n) const;

    std::filesystem::path folder_;
    LogSink log_;
    std::mutex lock_;
    std::optional<std::map<std::string, std::string>> cache_;
    // A damaged file that could not be copied aside is never written over.
    bool keepFile_ = false;
};
