#include "Sensing/ProcessTree.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

ProcessTree::ProcessTree(std::filesystem::path proc, std::filesystem::path dev, WindowList windows)
    : proc_(std::move(proc)), dev_(std::move(dev)), windows_(std::move(windows))
{
}

std::optional<ProcessTree::Stat> ProcessTree::parseStat(const std::string& line)
{
    // "pid (comm) state ppid pgrp session tty_nr ...": the name may hold
    // spaces and parentheses, so the fields start after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long long parent = 0, group = 0, session = 0, tty = 0;
    if (!(rest >> state >> parent >> group >> session >> tty))
        return std::nullopt;
    if (parent < INT32_MIN || parent > INT32_MAX || state.size() != 1)
        return std::nullopt;
    Stat parsed{static_cast<std::int32_t>(parent), tty, state.front(), std::nullopt};
    // Fields 8 to 21 (tpgid ... itrealvalue) come before the start time.
    std::string skipped;
    for (int field = 8; field <= 21; ++field)
        if (!(rest >> skipped))
            return parsed;
    std::uint64_t started = 0;
    if (rest >> started)
        parsed.started = started;
    return parsed;
}

std::optional<std::string> ProcessTree::deviceName(std::int64_t ttyNumber)
{
    if (ttyNumber <= 0)
        return std::nullopt;
    const std::int64_t major = (ttyNumber >> 8) & 0xfff;
    const std::int64_t minor = (ttyNumber & 0xff) | ((ttyNumber >> 12) & 0xfff00);
    // Pseudo-terminals use majors 136 to 143, 256 minors each.
    if (major >= 136 && major <= 143)
        return "pts/" + std::to_string((major - 136) * 256 + minor);
    if (major == 4 && minor < 64)
        return "tty" + std::to_string(minor);
    return std::nullopt;
}

std::string ProcessTree::displayName(const std::string& comm)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> names{{
        {"gnome-terminal-", "GNOME Terminal"},  // the kernel cuts names at 15 characters
        {"gnome-terminal-server", "GNOME Terminal"},
        {"konsole", "Konsole"},
        {"xterm", "XTerm"},
        {"alacritty", "Alacritty"},
        {"kitty", "kitty"},
        {"xfce4-terminal", "Xfce Terminal"},
        {"tilix", "Tilix"},
        {"wezterm-gui", "WezTerm"},
    }};
    for (const auto& [process, shown] : names)
        if (comm == process)
            return std::string(shown);
    return comm;
}

std::optional<ProcessTree::Stat> ProcessTree::stat(std::int32_t pid) const
{
    std::ifstream in(proc_ / std::to_string(pid) / "stat");
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return parseStat(line);
}

std::optional<std::uint64_t> ProcessTree::startTime(std::int32_t pid) const
{
    if (pid <= 0)
        return std::nullopt;
    const auto s = stat(pid);
    // A zombie ('Z') or dying ('X') process has ended; only its parent has
    // not collected it yet.
    if (!s || s->state == 'Z' || s->state == 'X')
        return std::nullopt;
    return s->started;
}

std::vector<std::int32_t> ProcessTree::ancestors(std::int32_t pid) const
{
    std::vector<std::int32_t> list{pid};
    while (list.size() < maxAncestors) {
        const auto s = stat(list.back());
        if (!s || s->parent <= 1)
            break;
        // A loop in a damaged or racing tree ends the walk.
        if (std::find(list.begin(), list.end(), s->parent) != list.end())
            break;
        list.push_back(s->parent);
    }
    return list;
}

std::optional<std::int64_t> ProcessTree::frontWindow(std::int32_t pid) const
{
    const auto ids = ancestors(pid);
    const std::set<std::int64_t> owners(ids.begin(), ids.end());
    const auto list = windows_ ? windows_() : std::nullopt;
    if (!list)
        return std::nullopt;
    for (const HostWindow& w : *list) {
        if (w.layer != 0 || !w.number || !w.bounds || !owners.contains(w.ownerPID))
            continue;
        if (w.bounds->w >= 80 && w.bounds->h >= 40)
            return w.number;
    }
    return std::nullopt;
}

std::optional<std::string> ProcessTree::tty(std::int32_t pid) const
{
    for (const std::int32_t id : ancestors(pid)) {
        const auto s = stat(id);
        if (!s)
            continue;
        if (const auto name = deviceName(s->ttyNumber)) {
            std::error_code ec;
            if (std::filesystem::exists(dev_ / *name, ec))
                return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ProcessTree::terminalApp(std::int32_t pid) const
{
    const auto list = windows_ ? windows_() : std::nullopt;
    if (!list)
        return std::nullopt;
    std::set<std::int64_t> owners;
    for (const HostWindow& w : *list)
        owners.insert(w.ownerPID);
    for (const std::int32_t id : ancestors(pid)) {
        if (!owners.contains(id))
            continue;
        std::ifstream in(proc_ / std::to_string(id) / "comm");
        std::string comm;
        if (!in || !std::getline(in, comm) || comm.empty())
            return std::nullopt;
        return displayName(comm);
    }
    return std::nullopt;
}
