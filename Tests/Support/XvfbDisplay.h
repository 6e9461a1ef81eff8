#pragma once
// A private X server for a test: Xvfb on a display number it picks itself,
// with the programs a test starts on it, all stopped when the object goes:
// asked to end, and made to a second later (a program may never end when
// only asked).

#include <sys/types.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class XvfbDisplay {
public:
    // Starts Xvfb at 1920 x 1080 and points DISPLAY at it; ok() is false when
    // Xvfb is not installed or did not start.
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return server_ > 0; }
    const std::string& name() const { return name_; }

    // Starts a program on the display; its process id, or -1. A terminal
    // started so runs /bin/sh, which reads none of the user's startup files.
    pid_t start(const std::vector<std::string>& argv);
    // Runs a program to its end; true when it exited with 0.
    bool run(const std::vector<std::string>& argv);
    // Its standard output, or nothing when it failed.
    std::optional<std::string> output(const std::vector<std::string>& argv);
    // Stops one started program.
    void stop(pid_t pid);
    // Ends the X server now, as a log-out does; its programs lose their connection.
    void endServer();

    static bool installed(const std::string& program);
    // The programs of `programs` that are not installed, named in one line
    // ("xterm, xdotool"); empty when every one is. The test command installs
    // them all, so a test fails on a missing one: skipping would hide a broken
    // set-up.
    static std::string missing(std::initializer_list<std::string_view> programs);

private:
    pid_t server_ = -1;
    std::string name_;
    std::optional<std::string> oldDisplay_;
    std::vector<pid_t> children_;
};
