#include "Links/Secrets.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

Secrets::Secrets(std::filesystem::path folder) : folder_(std::move(folder)) {}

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
    std::ifstream in(file(), std::ios::binary);
    if (!in)
        return;
    std::stringstream content;
    content << in.rdbuf();
    const auto parsed = nlohmann::json::parse(content.str(), nullptr, false);
    if (!parsed.is_object())
        return;
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : parsed.items()) {
        if (!value.is_string())
            return;  // any other shape reads as empty
        values[name] = value.get<std::string>();
    }
    cache_ = std::move(values);
}

bool Secrets::saveLocked()
{
    const std::string body = nlohmann::json(*cache_).dump();
    const auto target = file();
    const auto temporary = folder_ / ("secrets.json." + std::to_string(::getpid()) + ".tmp");
    // Created 600 from the start, so the secret is never readable by others,
    // not even for a moment.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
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
    if (!complete || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    ::chmod(target.c_str(), 0600);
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
