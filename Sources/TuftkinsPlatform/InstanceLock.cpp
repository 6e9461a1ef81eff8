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
    // The folder itself, never what a link planted in its place points to.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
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

// Makes the store's folder when missing; why it cannot be made, else none.
static std::optional<std::string> cannotMake(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return folder.string() + ": " + error.message();
    return std::nullopt;
}

InstanceLock::InstanceLock(const std::filesystem::path& file, Place place)
{
    if (auto why = place == Place::shared ? notPrivate(file.parent_path()) : cannotMake(file.parent_path())) {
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

TroupeLock::TroupeLock(const std::optional<std::filesystem::path>& storeFile, const std::filesystem::path& sessionFile)
{
    if (storeFile) {
        store_.emplace(*storeFile, InstanceLock::Place::besideStore);
        if (store_->state() != InstanceLock::State::ours) {
            state_ = store_->state();
            holder_ = store_->holder();
            error_ = storeFile->string() + ": " + store_->error();
            store_.reset();
            return;
        }
    }
    session_.emplace(sessionFile);
    switch (session_->state()) {
    case InstanceLock::State::ours: state_ = InstanceLock::State::ours; return;
    case InstanceLock::State::held:
        // Another troupe of this session, perhaps on another store, or one
        // that took only this lock: it is the one running.
        state_ = InstanceLock::State::held;
        holder_ = session_->holder();
        break;
    case InstanceLock::State::failed:
        if (store_) {
            state_ = InstanceLock::State::ours;
            sessionError_ = sessionFile.string() + ": " + session_->error();
            session_.reset();
            return;
        }
        state_ = InstanceLock::State::failed;
        error_ = sessionFile.string() + ": " + session_->error();
        break;
    }
    session_.reset();
    store_.reset();
}
