#include "XvfbDisplay.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

[[noreturn]] void xvfbExecute(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

void xvfbQuiet()
{
    if (std::FILE* f = std::freopen("/dev/null", "w", stderr))
        (void)f;
}

void xvfbSilent()
{
    xvfbQuiet();
    if (std::FILE* f = std::freopen("/dev/null", "w", stdout))
        (void)f;
}

// Ends started programs: each is asked to (SIGTERM), and one still there a
// second later is made to (SIGKILL). Asking alone can wait forever: fluxbox's
// handler for the signal calls Xlib, and when the signal comes while fluxbox
// is inside Xlib already (all through its start, loading its style's colours)
// the handler waits for the very reply that fluxbox is waiting for.
void xvfbEnd(const std::vector<pid_t>& pids)
{
    for (const pid_t pid : pids)
        ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::vector<pid_t> left = pids;
    while (!left.empty()) {
        std::erase_if(left, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
        if (left.empty())
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            for (const pid_t pid : left) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

bool XvfbDisplay::installed(const std::string& program)
{
    return std::filesystem::exists("/usr/bin/" + program);
}

std::string XvfbDisplay::missing(std::initializer_list<std::string_view> programs)
{
    std::string names;
    for (const std::string_view program : programs)
        if (!installed(std::string(program)))
            names += (names.empty() ? "" : ", ") + std::string(program);
    return names;
}

XvfbDisplay::XvfbDisplay()
{
    if (!installed("Xvfb"))
        return;
    // Xvfb picks a free display itself and writes its number once it accepts
    // connections.
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    server_ = ::fork();
    if (server_ == 0) {
        ::close(ready[0]);
        xvfbQuiet();
        // -noreset: by default the server starts over when its last client
        // leaves, and a test that connects just then is refused.
        xvfbExecute({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                     "-noreset"});
    }
    ::close(ready[1]);
    std::string number;
    pollfd fd{ready[0], POLLIN, 0};
    while (server_ > 0 && ::poll(&fd, 1, 10000) > 0) {
        char buffer[32];
        const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
        if (number.find('\n') != std::string::npos)
            break;
    }
    ::close(ready[0]);
    number.erase(std::remove(number.begin(), number.end(), '\n'), number.end());
    if (number.empty()) {
        stop(server_);
        server_ = -1;
        return;
    }
    name_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY"))
        oldDisplay_ = old;
    ::setenv("DISPLAY", name_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay()
{
    xvfbEnd(children_);
    endServer();
}

void XvfbDisplay::endServer()
{
    if (server_ <= 0)
        return;
    xvfbEnd({server_});
    server_ = -1;
    if (oldDisplay_)
        ::setenv("DISPLAY", oldDisplay_->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

pid_t XvfbDisplay::start(const std::vector<std::string>& argv)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        xvfbSilent();
        // A terminal runs the user's shell, which reads the user's startup
        // files: what they start (an interpreter manager's upkeep, say) is
        // no test's, and outlives the terminal. A plain shell reads none.
        ::setenv("SHELL", "/bin/sh", 1);
        ::unsetenv("ENV");
        xvfbExecute(argv);
    }
    if (pid > 0)
        children_.push_back(pid);
    return pid;
}

void XvfbDisplay::stop(pid_t pid)
{
    const auto it = std::find(children_.begin(), children_.end(), pid);
    if (it != children_.end())
        children_.erase(it);
    xvfbEnd({pid});
}

bool XvfbDisplay::run(const std::vector<std::string>& argv)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        xvfbQuiet();
        xvfbExecute(argv);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> XvfbDisplay::output(const std::vector<std::string>& argv)
{
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        xvfbQuiet();
        xvfbExecute(argv);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}
