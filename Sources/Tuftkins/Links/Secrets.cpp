#include "Links/Secrets.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

Secrets::Secrets(std::filesystem::path folder) : folder_(std::move(folder)) {}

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

}  // namespace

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
    std::ifstream in(file(), std::ios::binary);
    if (!in)
        return;
    std::stringstream content;
    content << in.rdbuf();
    const auto parsed = nlohmann::json::parse(content.str(), nullptr, false);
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
        keepAside(content.str());
}

void Secrets::keepAside(const std::string& content)
{
    // The next change rewrites the file from what could be read; what could
    // not stays in a copy beside it, never replaced. Without a copy the file
    // is not written over at all.
    // A file read again at each start, damaged the same way, is kept once.
    for (int n = 1; n <= 99; ++n) {
        const auto aside = folder_ / ("secrets.json.bad" + (n == 1 ? std::string() : "-" + std::to_string(n)));
        if (writePrivately(aside, content, true))
            return;
        const bool taken = errno == EEXIST;
        if (!taken)
            break;
        std::ifstream kept(aside, std::ios::binary);
        if (kept && std::string(std::istreambuf_iterator<char>(kept), {}) == content)
            return;
    }
    keepFile_ = true;
}

bool Secrets::saveLocked()
{
    if (keepFile_)
        return false;
    const std::string body = nlohmann::json(*cache_).dump();
    const auto target = file();
    const auto temporary = folder_ / ("secrets.json." + std::to_string(::getpid()) + ".tmp");
    if (!writePrivately(temporary, body, false))
        return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    ::chmod(target.c_str(), 0600);
    // The rename lives in the folder's entries: flushed, a crash cannot bring
    // back the old file.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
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
    (*cache_)[name] = value;
    return saveLocked();
}

bool Secrets::remove(const std::string& name)
{
    const std::lock_guard guard(lock_);
    loadLocked();
    cache_->erase(name);
    return saveLocked();
}
