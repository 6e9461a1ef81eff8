#pragma once
// One running program per user: a lock on a file beside the user's records,
// held for the life of the process. Two programs writing the same records
// would undo each other's saves. The kernel lets go of the lock when the
// process ends, however it ends, so a program that crashed never keeps the
// next start out; only the file stays.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class InstanceLock {
public:
    enum class State {
        ours,    // this process holds it until it ends
        held,    // another program holds it
        failed,  // the file cannot be locked (a read-only folder)
    };

    // Tries once to take the lock of `file`, making its folder when missing.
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
