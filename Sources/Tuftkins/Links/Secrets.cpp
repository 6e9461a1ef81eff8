#include "Links/Secrets.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

Secrets::Secrets(std::filesystem::path folder, LogSink log) : folder_(std::move(folder)), log_(std::move(log)) {}

namespace {

// Writes all of `body` to a new file at `path`, mode 600, durably. With
// `exclusive` an existing file is never replaced.
bool writePrivately(const std::filesystem::path& path, const std::string& body, bool exclusive)
{
    // Created 600 from the start, so a secret is never readable by others,
    // not even for a moment.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    std::size_t written = 0;
    while (written < body.size()) {
        const auto n = ::write(fd, body.data() + written, body.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    const bool complete = written == body.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete)
        ::unlink(path.c_str());
    return complete;
}

// Puts `body` in place of `target` whole, through a private temporary file
// renamed over it, and makes the rename durable.
bool replacePrivately(const std::filesystem::path& target, const std::string& body)
{
    auto temporary = target;
    temporary += "." + std::to_string(::getpid()) + ".tmp";
    if (!writePrivately(temporary, body, false))
        return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    ::chmod(target.c_str(), 0600);
    // The rename lives in the folder's entries: flushed, a crash cannot bring
    // back the old file.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::filesystem::path Secrets::asideFile(int n) const
{
    return folder_ / ("secrets.json.bad" + (n == 1 ? std::string() : "-" + std::to_string(n)));
}

void Secrets::loadLocked()
{
    if (cache_)
        return;
    // The folder exists from the first use on; an existing one keeps its mode.
    std::error_code error;
    if (!std::filesystem::exists(folder_, error)) {
        std::filesystem::create_directories(folder_, error);
        if (!error)
            ::chmod(folder_.c_str(), 0700);
    }
    cache_.emplace();
    // Only a file can be damaged; anything else in its place is left to fail the writes.
    if (!std::filesystem::is_regular_file(file(), error))
        return;
    const auto content = readWhole(file());
    if (!content)
        return;
    const auto parsed = nlohmann::json::parse(*content, nullptr, false);
    // Every text member is kept, whatever its neighbours hold.
    bool whole = parsed.is_object();
    if (whole)
        for (const auto& [name, value] : parsed.items()) {
            if (value.is_string())
                (*cache_)[name] = value.get<std::string>();
            else
                whole = false;
        }
    if (!whole)
        keepAside(*content);
}

void Secrets::keepAside(const std::string& content)
{
    // The next change rewrites the file from what could be read; what could
    // not stays in a copy beside it, never replaced. Without a copy the file
    // is not written over at all.
    // A file read again at each start, damaged the same way, is kept once.
    const std::string damaged = "Tuftkins: secrets file " + file().string() + " could not be read whole; ";
    for (int n = 1; n <= 99; ++n) {
        const auto aside = asideFile(n);
        const bool kept = writePrivately(aside, content, true);
        if (!kept && errno != EEXIST)
            break;
        if (kept || readWhole(aside) == content) {
            if (log_)
                log_(damaged + "kept it as " + aside.string());
            return;
        }
    }
    keepFile_ = true;
    if (log_)
        log_(damaged + "it could not be copied aside, so it is left as it is and not written over");
}

void Secrets::forgetAside(const std::string& value)
{
    if (value.empty())
        return;
    // As it stands in the JSON text, where it may be escaped.
    const std::string quoted = nlohmann::json(value).dump();
    const std::string escaped = quoted.substr(1, quoted.size() - 2);
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        if (!it->path().filename().string().starts_with("secrets.json.bad"))
            continue;
        const auto content = readWhole(it->path());
        if (!content)
            continue;
        std::string without = *content;
        for (const std::string& text : {value, escaped})
            for (std::size_t at; (at = without.find(text)) != std::string::npos;)
                without.erase(at, text.size());
        if (without != *content && !replacePrivately(it->path(), without))
            std::filesystem::remove(it->path(), error);  // a secret that leaked goes, whatever else goes with it
    }
}

bool Secrets::saveLocked()
{
    if (keepFile_)
        return false;
    return replacePrivately(file(), nlohmann::json(*cache_).dump());
}

std::optional<std::string> Secrets::get(const std::string& name)
{
    const std::lock_guard guard(lock_);
    loadLocked();
    const auto found = cache_->find(name);
    return found == cache_->end() ? std::nullopt : std::optional(found->second);
}

bool Secrets::set(const std::string& value, const std::string& name)
{
    const std::lock_guard guard(lock_);
    loadLocked();
    auto& stored = (*cache_)[name];
    if (stored != value)
        forgetAside(std::exchange(stored, value));
    return saveLocked();
}

bool Secrets::remove(const std::string& name)
{
    const std::lock_guard guard(lock_);
    loadLocked();
    if (const auto found = cache_->find(name); found != cache_->end()) {
        forgetAside(found->second);
        cache_->erase(found);
    }
    return saveLocked();
}
