#pragma once
// One running program per user: a lock on a file in a folder of the user's
// alone, held for the life of the process. Two programs writing the same
// records would undo each other's saves. The kernel lets go of the lock when
// the process ends, however it ends, so a program that crashed never keeps
// the next start out; only the file stays.
//
// The folder is the session's runtime folder, which only the user can write
// and which goes with the session, so a lock file that root left there (a
// `sudo tuftkins`) does not outlive it; a folder of the user's own under /tmp
// stands in where the session has none.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class InstanceLock {
public:
    enum class State {
        ours,    // this process holds it until it ends
        held,    // another program holds it
        failed,  // the file cannot be locked (a folder not the user's alone)
    };

    // The lock file of user `uid`: "tuftkins.lock" in $XDG_RUNTIME_DIR when
    // that is an absolute path, else in "<temp>/tuftkins-<uid>". `env` looks
    // up environment variables (null when unset).
    static std::filesystem::path fileFor(const std::function<const char*(const char*)>& env, uid_t uid,
                                         const std::filesystem::path& temp = "/tmp");

    // Tries once to take the lock of `file`. Its folder is made (mode 700)
    // when missing, and must belong to this user with nobody else allowed
    // to write in it: anyone else could put a file of theirs in its place.
    explicit InstanceLock(const std::filesystem::path& file);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    // The process holding it, as it wrote itself into the file (held); none
    // when the file does not tell.
    std::optional<std::int64_t> holder() const { return holder_; }
    // Why the file could not be locked (failed).
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::failed;
    std::optional<std::int64_t> holder_;
    std::string error_;
};
