#include "InstanceLock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The number the file holds ("1234\n"); none for anything else.
std::optional<std::int64_t> pidIn(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return std::nullopt;
    std::int64_t pid = 0;
    const auto [end, error] = std::from_chars(text, text + n, pid);
    if (error != std::errc() || end == text || pid <= 0 || (end != text + n && *end != '\n'))
        return std::nullopt;
    return pid;
}

// Why `folder` cannot hold the lock; none when it is this user's alone.
std::optional<std::string> notPrivate(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return folder.string() + ": " + std::strerror(errno);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return folder.string() + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return folder.string() + " is not a folder of this user's alone";
    return std::nullopt;
}

}  // namespace

std::filesystem::path InstanceLock::fileFor(const std::function<const char*(const char*)>& env, uid_t uid,
                                            const std::filesystem::path& temp)
{
    if (const char* runtime = env("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::filesystem::path(runtime) / "tuftkins.lock";
    return temp / ("tuftkins-" + std::to_string(uid)) / "tuftkins.lock";
}

InstanceLock::InstanceLock(const std::filesystem::path& file)
{
    if (auto why = notPrivate(file.parent_path())) {
        error_ = std::move(*why);
        return;
    }
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    // A lock of the open file, not of the process: it is never shared with
    // a second open, not even by this process, and goes with the last
    // descriptor of it.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::ours;
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
            error_ = std::strerror(errno);  // the lock holds all the same
        return;
    }
    if (errno != EWOULDBLOCK) {
        error_ = std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::held;
    // The holder writes its number right after taking the lock: a start
    // racing it waits that moment out.
    for (int tries = 0; tries < 25 && !(holder_ = pidIn(fd_)); ++tries) {
        const timespec pause{0, 20'000'000};
        ::nanosleep(&pause, nullptr);
    }
    ::close(fd_);
    fd_ = -1;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
