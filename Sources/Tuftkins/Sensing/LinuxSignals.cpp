#include "Sensing/LinuxSignals.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <string_view>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The first line of a small text file, trailing blanks removed; nothing
// when it cannot be read.
std::optional<std::string> firstLine(const fs::path& p)
{
    std::ifstream in(p);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

std::optional<std::int64_t> integer(const fs::path& p)
{
    const auto text = firstLine(p);
    if (!text || text->empty())
        return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return v;
}

// The numeric entries of a directory (process ids), in order.
std::vector<std::int64_t> processes(const fs::path& proc)
{
    std::vector<std::int64_t> out;
    std::error_code ec;
    for (fs::directory_iterator it(proc, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::int64_t pid = 0;
        const auto [p, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (err == std::errc() && p == name.data() + name.size())
            out.push_back(pid);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Calls `visit` with the target of every open file of the process until it
// answers true. Processes of other users cannot be read and hold nothing.
bool anyOpenFile(const fs::path& proc, std::int64_t pid, const std::function<bool(const std::string&)>& visit)
{
    std::error_code ec;
    for (fs::directory_iterator it(proc / std::to_string(pid) / "fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (!linkError && visit(target.string()))
            return true;
    }
    return false;
}

bool startsWith(const std::string& s, std::string_view prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// A sound device node "/dev/snd/pcmC<card>D<device><c|p>": c records, p plays.
struct PcmNode {
    std::string card;
    std::string device;
    char direction = 0;
};

std::optional<PcmNode> pcmNode(const std::string& path)
{
    constexpr std::string_view prefix = "/dev/snd/pcmC";
    if (!startsWith(path, prefix) || path.size() < prefix.size() + 4)
        return std::nullopt;
    const auto digits = [&](std::size_t from) {
        std::size_t end = from;
        while (end < path.size() && path[end] >= '0' && path[end] <= '9')
            ++end;
        return end;
    };
    PcmNode node;
    const std::size_t cardEnd = digits(prefix.size());
    if (cardEnd == prefix.size() || cardEnd >= path.size() || path[cardEnd] != 'D')
        return std::nullopt;
    const std::size_t deviceEnd = digits(cardEnd + 1);
    if (deviceEnd == cardEnd + 1 || deviceEnd + 1 != path.size() || (path.back() != 'c' && path.back() != 'p'))
        return std::nullopt;
    node.card = path.substr(prefix.size(), cardEnd - prefix.size());
    node.device = path.substr(cardEnd + 1, deviceEnd - cardEnd - 1);
    node.direction = path.back();
    return node;
}

// Some entry of the folder has a name that `matches`: whether the machine
// has such a device node at all.
bool anyDeviceNode(const fs::path& folder, const std::function<bool(const std::string&)>& matches)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (matches(it->path().filename().string()))
            return true;
    return false;
}

}  // namespace

LinuxSystemSignals::LinuxSystemSignals(fs::path root, std::int64_t ownPID) : root_(std::move(root)), ownPID_(ownPID) {}

bool LinuxSystemSignals::cameraInUse()
{
    // Walking every process's open files is the costly part: a machine
    // without a video device skips it.
    if (!anyDeviceNode(root_ / "dev", [](const std::string& name) { return startsWith(name, "video"); }))
        return false;
    const fs::path proc = root_ / "proc";
    for (const std::int64_t pid : processes(proc))
        if (anyOpenFile(proc, pid, [](const std::string& t) { return startsWith(t, "/dev/video"); }))
            return true;
    return false;
}

bool LinuxSystemSignals::microphoneInUse()
{
    // No capture device node, no walk through every process's open files.
    if (!anyDeviceNode(root_ / "dev" / "snd", [](const std::string& name) {
            const auto node = pcmNode("/dev/snd/" + name);
            return node && node->direction == 'c';
        }))
        return false;
    const fs::path proc = root_ / "proc";
    for (const std::int64_t pid : processes(proc)) {
        if (pid == ownPID_)
            continue;
        const bool recording = anyOpenFile(proc, pid, [](const std::string& t) {
            const auto node = pcmNode(t);
            return node && node->direction == 'c';
        });
        if (recording)
            return true;
    }
    return false;
}

bool LinuxSystemSignals::isPlayingAudio(std::int64_t pid)
{
    const fs::path proc = root_ / "proc";
    if (pid <= 0)
        return false;
    return anyOpenFile(proc, pid, [&](const std::string& t) {
        const auto node = pcmNode(t);
        if (!node || node->direction != 'p')
            return false;
        const fs::path stream = proc / "asound" / ("card" + node->card) / ("pcm" + node->device + "p");
        std::error_code ec;
        for (fs::directory_iterator it(stream, ec), end; !ec && it != end; it.increment(ec)) {
            if (!startsWith(it->path().filename().string(), "sub"))
                continue;
            std::ifstream status(it->path() / "status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("state:", 0) == 0 && line.find("RUNNING") != std::string::npos)
                    return true;
        }
        return false;
    });
}

std::optional<SystemSignals::Battery> LinuxSystemSignals::battery()
{
    const fs::path supplies = root_ / "sys" / "class" / "power_supply";
    std::vector<fs::path> all;
    std::error_code ec;
    for (fs::directory_iterator it(supplies, ec), end; !ec && it != end; it.increment(ec))
        all.push_back(it->path());
    std::sort(all.begin(), all.end());

    std::optional<bool> mainsOnline;
    for (const fs::path& s : all) {
        const auto type = firstLine(s / "type");
        if (type && (*type == "Mains" || *type == "USB")) {
            if (const auto online = integer(s / "online"))
                mainsOnline = mainsOnline.value_or(false) || *online == 1;
        }
    }

    for (const fs::path& s : all) {
        if (firstLine(s / "type") != std::optional<std::string>("Battery"))
            continue;
        // Mice and headsets report batteries too; only the machine's own counts.
        if (firstLine(s / "scope") == std::optional<std::string>("Device"))
            continue;
        std::optional<std::int64_t> now = integer(s / "energy_now");
        std::optional<std::int64_t> full = integer(s / "energy_full");
        if (!now || !full) {
            now = integer(s / "charge_now");
            full = integer(s / "charge_full");
        }
        if (!now || !full) {
            now = integer(s / "capacity");
            full = 100;
        }
        if (!now || !full || *full <= 0)
            continue;
        Battery b;
        b.percent = *now * 100 / *full;
        if (mainsOnline) {
            b.charging = *mainsOnline;
        } else {
            const auto status = firstLine(s / "status");
            b.charging = status == std::optional<std::string>("Charging") ||
                         status == std::optional<std::string>("Full") ||
                         status == std::optional<std::string>("Not charging");
        }
        return b;
    }
    return std::nullopt;
}

bool LinuxSystemSignals::lowPowerMode()
{
    // The firmware's platform profile, which power-profiles-daemon sets to
    // "low-power" for its power-saver profile.
    return firstLine(root_ / "sys" / "firmware" / "acpi" / "platform_profile") ==
           std::optional<std::string>("low-power");
}
