#pragma once
// One running program per store: a lock on a file beside the records, held
// for the life of the process. Two programs writing the same records would
// undo each other's saves. The kernel lets go of the lock when
// the process ends, however it ends, so a program that crashed never keeps
// the next start out; only the file stays.
//
// The store's lock is the one that must hold: starts of one user with and
// without a session runtime folder (a desktop session and `su`, cron or ssh)
// share the store but not the folder. A second lock in the session's runtime
// folder (else a folder of the user's own under /tmp) keeps one troupe per
// session where that folder can be used; where it cannot (another user made
// the /tmp folder first), the troupe runs on the store's lock alone.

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

    // Where the lock file lives. A shared place (the session's runtime
    // folder, a folder under /tmp) must be a folder of this user's alone,
    // itself and not a link to one: anyone else could put a file of theirs
    // in its place. The store's own folder needs no such check: whoever can
    // write in it can write the store itself.
    enum class Place { shared, besideStore };

    // Tries once to take the lock of `file`. Its folder is made (mode 700)
    // when missing; in a shared place it must belong to this user with
    // nobody else allowed to write in it.
    explicit InstanceLock(const std::filesystem::path& file, Place place = Place::shared);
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

// The locks one troupe holds: the store's, which must be taken, and the
// session's, taken where its folder can be used. Taken in that order, so two
// starts never each hold one.
class TroupeLock {
public:
    // `storeFile` none: there is no store on disk, and the session's lock is
    // the only one, so it must be taken.
    TroupeLock(const std::optional<std::filesystem::path>& storeFile, const std::filesystem::path& sessionFile);

    // ours: this process holds every lock it could take, the store's
    // always; held: another program holds one (this process keeps none);
    // failed: the lock that must hold cannot be taken.
    InstanceLock::State state() const { return state_; }
    std::optional<std::int64_t> holder() const { return holder_; }
    // Why the lock that must hold could not be taken (failed).
    const std::string& error() const { return error_; }
    // Why the session's lock was left out while the store's holds; empty
    // when both are held.
    const std::string& sessionError() const { return sessionError_; }

private:
    std::optional<InstanceLock> store_;
    std::optional<InstanceLock> session_;
    InstanceLock::State state_ = InstanceLock::State::failed;
    std::optional<std::int64_t> holder_;
    std::string error_;
    std::string sessionError_;
};
