#include "Control/PeerCheck.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace PeerCheck {
namespace {

std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

template <class Number>
std::optional<Number> parse(std::string_view text, int base)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The port of an "ADDRESS:PORT" field, the port in hexadecimal.
std::optional<std::uint16_t> port(std::string_view endpoint)
{
    const auto colon = endpoint.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return parse<std::uint16_t>(endpoint.substr(colon + 1), 16);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

Owners owners(std::string_view table)
{
    // Columns: sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
    Owners out;
    std::size_t start = 0;
    while (start < table.size()) {
        auto end = table.find('\n', start);
        if (end == std::string_view::npos)
            end = table.size();
        const auto f = fields(table.substr(start, end - start));
        start = end + 1;
        if (f.size() < 10)
            continue;
        const auto local = port(f[1]);
        const auto remote = port(f[2]);
        const auto uid = parse<std::uint32_t>(f[7], 10);
        const auto inode = parse<std::uint64_t>(f[9], 10);
        if (!local || !remote || !uid || !inode || *inode == 0)
            continue;
        out.emplace(std::pair{*local, *remote}, *uid);
    }
    return out;
}

Owners readOwners(const std::string& procRoot)
{
    Owners out = owners(readFile(procRoot + "/net/tcp"));
    out.merge(owners(readFile(procRoot + "/net/tcp6")));
    return out;
}

std::optional<std::uint32_t> ownerIn(std::string_view table, std::uint16_t localPort, std::uint16_t remotePort)
{
    const Owners all = owners(table);
    const auto it = all.find({localPort, remotePort});
    if (it == all.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::uint32_t> clientOwner(const std::string& procRoot, std::uint16_t clientPort,
                                         std::uint16_t serverPort)
{
    const Owners all = readOwners(procRoot);
    const auto it = all.find({clientPort, serverPort});
    if (it == all.end())
        return std::nullopt;
    return it->second;
}

}  // namespace PeerCheck
