#pragma once
// From a process id the coding agent's hook knows to the terminal it runs in:
// the process's ancestors, its terminal device and terminal program read from
// /proc, and the terminal's front window from the X windows' owner pids.
// Terminals whose one server process owns many windows (GNOME Terminal,
// Konsole) resolve to that process's front window; the others to their own.

#include "Sensing/Sensing.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the coding-agent companion asks about a process below a terminal.
class TerminalLookup {
public:
    virtual ~TerminalLookup() = default;
    virtual std::optional<std::int64_t> frontWindow(std::int32_t pid) const = 0;
    // The terminal device without "/dev/", e.g. "pts/3".
    virtual std::optional<std::string> tty(std::int32_t pid) const = 0;
    // The terminal program's display name, e.g. "GNOME Terminal".
    virtual std::optional<std::string> terminalApp(std::int32_t pid) const = 0;
    // When the process started (clock ticks since boot): a process that
    // ended and a later one given the same id differ in it. None when no
    // live process has the id (a zombie has ended).
    virtual std::optional<std::uint64_t> startTime(std::int32_t pid) const = 0;
};

class ProcessTree final : public TerminalLookup {
public:
    static constexpr std::size_t maxAncestors = 32;
    using WindowList = std::function<std::optional<std::vector<HostWindow>>()>;

    // `proc` and `dev` stand for /proc and /dev (tests give fixture trees);
    // `windows` lists the host's windows front to back.
    ProcessTree(std::filesystem::path proc, std::filesystem::path dev, WindowList windows);

    // The id itself, its parent, the parent's parent ... up to (not
    // including) pid 1, at most 32 ids.
    std::vector<std::int32_t> ancestors(std::int32_t pid) const;
    // The first window, front to back, of layer 0, at least 80 x 40, owned
    // by the process or one of its ancestors.
    std::optional<std::int64_t> frontWindow(std::int32_t pid) const override;
    std::optional<std::string> tty(std::int32_t pid) const override;
    // The name of the nearest ancestor that owns a window.
    std::optional<std::string> terminalApp(std::int32_t pid) const override;
    std::optional<std::uint64_t> startTime(std::int32_t pid) const override;

    // A process's state letter, parent, controlling terminal (0: none) and
    // start time (none on a line cut short) from its stat line; none when
    // the line does not read.
    struct Stat {
        std::int32_t parent = 0;
        std::int64_t ttyNumber = 0;
        char state = '?';
        std::optional<std::uint64_t> started;
    };
    static std::optional<Stat> parseStat(const std::string& line);
    // "pts/N" or "ttyN" for a controlling-terminal number; none for others.
    static std::optional<std::string> deviceName(std::int64_t ttyNumber);
    // A program name people know for a terminal's process name.
    static std::string displayName(const std::string& comm);

private:
    std::optional<Stat> stat(std::int32_t pid) const;

    std::filesystem::path proc_;
    std::filesystem::path dev_;
    WindowList windows_;
};
