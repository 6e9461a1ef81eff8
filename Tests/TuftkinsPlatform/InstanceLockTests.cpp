// The lock that keeps a second program off the user's records.

#include "InstanceLock.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(InstanceLock, TheFirstHoldsItAndASecondLearnsWhoUntilTheFirstLetsGo)
{
    TempFolder folder;
    const fs::path file = folder.path() / "run" / "tuftkins.lock";
    {
        InstanceLock first(file);
        ASSERT_EQ(first.state(), InstanceLock::State::ours) << first.error();
        EXPECT_EQ(contents(file), std::to_string(::getpid()) + "\n");
        // Even within one process a second open does not share it.
        const InstanceLock second(file);
        EXPECT_EQ(second.state(), InstanceLock::State::held);
        EXPECT_EQ(second.holder(), ::getpid());
    }
    const InstanceLock after(file);
    EXPECT_EQ(after.state(), InstanceLock::State::ours);
}

TEST(InstanceLock, AHolderThatWasKilledKeepsNoStartOut)
{
    TempFolder folder;
    const fs::path file = folder.path() / "running.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain system calls after a fork.
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        char pid[24];
        const auto end = std::to_chars(pid, pid + sizeof pid, ::getpid()).ptr;
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(fd, pid, static_cast<std::size_t>(end - pid)) < 0 ||
            ::write(ready[1], "x", 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    {
        const InstanceLock whileItRuns(file);
        EXPECT_EQ(whileItRuns.state(), InstanceLock::State::held);
        EXPECT_EQ(whileItRuns.holder(), child);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // Its file is still there, naming a process that is gone.
    ASSERT_TRUE(fs::exists(file));
    const InstanceLock next(file);
    EXPECT_EQ(next.state(), InstanceLock::State::ours);
    EXPECT_EQ(contents(file), std::to_string(::getpid()) + "\n");
}

TEST(InstanceLock, AFileThatCannotBeMadeIsAFailureThatSaysWhy)
{
    TempFolder folder;
    std::ofstream(folder.path() / "plain") << "not a folder";
    const InstanceLock lock(folder.path() / "plain" / "running.lock");
    EXPECT_EQ(lock.state(), InstanceLock::State::failed);
    EXPECT_FALSE(lock.error().empty());
}

TEST(InstanceLock, LivesInTheSessionsRuntimeFolderElseInAFolderOfTheUsersOwnUnderTemp)
{
    struct Case {
        const char* runtime;  // XDG_RUNTIME_DIR, null when unset
        fs::path file;
    };
    for (const Case& c : {Case{"/run/user/1000", "/run/user/1000/tuftkins.lock"},
                          Case{nullptr, "/scratch/tuftkins-1000/tuftkins.lock"},
                          Case{"", "/scratch/tuftkins-1000/tuftkins.lock"},
                          Case{"run/user/1000", "/scratch/tuftkins-1000/tuftkins.lock"}}) {
        const auto env = [&c](const char* name) { return std::string(name) == "XDG_RUNTIME_DIR" ? c.runtime : nullptr; };
        EXPECT_EQ(InstanceLock::fileFor(env, 1000, "/scratch"), c.file) << (c.runtime ? c.runtime : "unset");
    }

    // The stand-in folder is made for the user alone.
    TempFolder temp;
    const InstanceLock lock(InstanceLock::fileFor([](const char*) { return nullptr; }, ::geteuid(), temp.path()));
    EXPECT_EQ(lock.state(), InstanceLock::State::ours) << lock.error();
    struct stat st {};
    ASSERT_EQ(::stat((temp.path() / ("tuftkins-" + std::to_string(::geteuid()))).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Where someone else may put a file of theirs (a folder others can write, or
// theirs), no lock is taken: the start is told, and does not run unlocked.
TEST(InstanceLock, AFolderThatIsNotTheUsersAloneHoldsNoLock)
{
    TempFolder temp;
    const fs::path open = temp.path() / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    // Root owns every folder it makes: one is given to "nobody". Anyone else
    // finds a folder of another user's at the top.
    const fs::path theirs = ::geteuid() == 0 ? temp.path() / "theirs" : fs::path("/");
    if (::geteuid() == 0) {
        fs::create_directories(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }
    for (const fs::path& folder : {open, theirs}) {
        const InstanceLock lock(folder / "tuftkins.lock");
        EXPECT_EQ(lock.state(), InstanceLock::State::failed) << folder;
        EXPECT_NE(lock.error().find("not a folder of this user's alone"), std::string::npos) << lock.error();
        EXPECT_FALSE(fs::exists(folder / "tuftkins.lock")) << folder;
    }
}

// Starts of one user with and without the session's runtime folder (a
// desktop session and `su`, cron or ssh) share the store but not that folder:
// the store's lock keeps the second off it.
TEST(TroupeLock, TwoStartsOnOneStoreFromTwoSessionsAreOneTroupe)
{
    TempFolder temp;
    const fs::path store = temp.path() / "config" / "tuftkins" / "tuftkins.lock";
    const TroupeLock desktop(store, temp.path() / "run-a" / "tuftkins.lock");
    ASSERT_EQ(desktop.state(), InstanceLock::State::ours) << desktop.error();
    EXPECT_EQ(desktop.sessionError(), "");
    const TroupeLock ssh(store, temp.path() / "run-b" / "tuftkins.lock");
    EXPECT_EQ(ssh.state(), InstanceLock::State::held);
    EXPECT_EQ(ssh.holder(), ::getpid());
    // A troupe on another store in the same session is still the session's one.
    const TroupeLock otherStore(temp.path() / "other" / "tuftkins.lock", temp.path() / "run-a" / "tuftkins.lock");
    EXPECT_EQ(otherStore.state(), InstanceLock::State::held);
    // Neither kept a lock: the other store is free again.
    const TroupeLock after(temp.path() / "other" / "tuftkins.lock", temp.path() / "run-c" / "tuftkins.lock");
    EXPECT_EQ(after.state(), InstanceLock::State::ours) << after.error();
}

// A session folder that cannot be used (another user made it first, a link
// was planted in its place, others may write in it) keeps the troupe on the
// store's lock alone rather than from starting; without a store on disk the
// session's lock is the only one and must hold.
TEST(TroupeLock, AnUnusableSessionFolderLeavesTheStoresLockToHold)
{
    TempFolder temp;
    const fs::path open = temp.path() / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    const fs::path target = temp.path() / "target";
    fs::create_directories(target);
    fs::permissions(target, fs::perms::owner_all);
    const fs::path planted = temp.path() / "planted";
    fs::create_directory_symlink(target, planted);
    std::vector<fs::path> unusable{open, planted};
    // Root can hand a folder to another user ("nobody"), as if that user had made it first.
    if (::geteuid() == 0) {
        const fs::path theirs = temp.path() / "theirs";
        fs::create_directories(theirs);
        fs::permissions(theirs, fs::perms::owner_all);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        unusable.push_back(theirs);
    }
    for (const fs::path& folder : unusable) {
        const fs::path store = temp.path() / ("store-" + folder.filename().string()) / "tuftkins.lock";
        {
            const TroupeLock lock(store, folder / "tuftkins.lock");
            EXPECT_EQ(lock.state(), InstanceLock::State::ours) << folder << ": " << lock.error();
            EXPECT_NE(lock.sessionError().find("not a folder of this user's alone"), std::string::npos)
                << lock.sessionError();
            EXPECT_FALSE(fs::exists(folder / "tuftkins.lock")) << folder;
            // Still one troupe on the store.
            const TroupeLock second(store, temp.path() / "run" / "tuftkins.lock");
            EXPECT_EQ(second.state(), InstanceLock::State::held) << folder;
        }
        const TroupeLock noStore(std::nullopt, folder / "tuftkins.lock");
        EXPECT_EQ(noStore.state(), InstanceLock::State::failed) << folder;
        EXPECT_EQ(noStore.error().rfind((folder / "tuftkins.lock").string() + ": ", 0), 0u) << noStore.error();
    }
}

}  // namespace
