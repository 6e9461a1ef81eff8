#include "Control/PeerCheck.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>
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

// The address and port of an "ADDRESS:PORT" field of either table: the
// address as 16 bytes in network order (IPv4 as IPv4-mapped), each 32-bit
// word of it printed in hexadecimal as this machine holds it in memory.
std::optional<std::pair<std::array<std::uint8_t, 16>, std::uint16_t>> endpoint(std::string_view field)
{
    const auto colon = field.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto number = parse<std::uint16_t>(field.substr(colon + 1), 16);
    const std::string_view address = field.substr(0, colon);
    if (!number || (address.size() != 8 && address.size() != 32))
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    const std::size_t firstByte = address.size() == 8 ? 12 : 0;
    if (address.size() == 8) {
        bytes[10] = 0xFF;
        bytes[11] = 0xFF;
    }
    for (std::size_t word = 0; word * 8 < address.size(); ++word) {
        const auto value = parse<std::uint32_t>(address.substr(word * 8, 8), 16);
        if (!value)
            return std::nullopt;
        std::memcpy(bytes.data() + firstByte + word * 4, &*value, 4);
    }
    return std::pair{bytes, *number};
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Calls `row` with the fields of each line of a socket table.
template <class Row>
void forEachRow(std::string_view table, Row&& row)
{
    std::size_t start = 0;
    while (start < table.size()) {
        auto end = table.find('\n', start);
        if (end == std::string_view::npos)
            end = table.size();
        row(fields(table.substr(start, end - start)));
        start = end + 1;
    }
}

// An address as the socket tables print it: each 32-bit word of it in
// hexadecimal as this machine holds it in memory.
std::string tableAddress(const void* address, std::size_t bytes)
{
    std::string out;
    for (std::size_t at = 0; at < bytes; at += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, static_cast<const unsigned char*>(address) + at, 4);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", word);
        out += hex;
    }
    return out;
}

// The owners of the listening sockets of one table on `port` whose address is one of `addresses`.
void addListeners(std::vector<std::uint32_t>& out, std::string_view table, std::uint16_t wanted,
                  const std::vector<std::string>& addresses)
{
    constexpr std::string_view listening = "0A";
    forEachRow(table, [&](const std::vector<std::string_view>& f) {
        if (f.size() < 8 || f[3] != listening || port(f[1]) != wanted)
            return;
        const std::string_view address = f[1].substr(0, f[1].rfind(':'));
        const bool lands = std::any_of(addresses.begin(), addresses.end(), [address](const std::string& a) {
            return address.size() == a.size() && std::equal(a.begin(), a.end(), address.begin(), [](char x, char y) {
                       return x == std::toupper(static_cast<unsigned char>(y));
                   });
        });
        if (const auto uid = parse<std::uint32_t>(f[7], 10); lands && uid)
            out.push_back(*uid);
    });
}

}  // namespace

std::vector<std::uint32_t> loopbackListeners(std::string_view tcp, std::string_view tcp6, std::uint16_t port)
{
    in_addr loopback{};
    loopback.s_addr = htonl(INADDR_LOOPBACK);
    in_addr any{};
    in6_addr mappedLoopback{};
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &mappedLoopback);
    const in6_addr any6 = IN6ADDR_ANY_INIT;
    std::vector<std::uint32_t> out;
    addListeners(out, tcp, port, {tableAddress(&loopback, 4), tableAddress(&any, 4)});
    addListeners(out, tcp6, port, {tableAddress(&mappedLoopback, 16), tableAddress(&any6, 16)});
    return out;
}

Listener listenerOn(const std::string& procRoot, std::uint16_t port, std::uint32_t uid)
{
    const auto owners = loopbackListeners(readFile(procRoot + "/net/tcp"), readFile(procRoot + "/net/tcp6"), port);
    if (owners.empty())
        return Listener::none;
    return std::all_of(owners.begin(), owners.end(), [uid](std::uint32_t o) { return o == uid; })
               ? Listener::users
               : Listener::anotherUsers;
}

Endpoints ipv4Endpoints(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
                        std::uint16_t remotePort)
{
    const auto mapped = [](std::uint32_t address) {
        std::array<std::uint8_t, 16> out{};
        out[10] = 0xFF;
        out[11] = 0xFF;
        std::memcpy(out.data() + 12, &address, 4);
        return out;
    };
    return {mapped(localAddress), localPort, mapped(remoteAddress), remotePort};
}

void Owners::add(const Endpoints& ends, std::uint32_t uid)
{
    const auto [at, added] = rows_.emplace(ends, uid);
    if (!added)
        at->second.reset();
}

void Owners::merge(const Owners& other)
{
    for (const auto& [ends, uid] : other.rows_) {
        const auto [at, added] = rows_.emplace(ends, uid);
        if (!added)
            at->second.reset();
    }
}

std::optional<std::uint32_t> Owners::owner(const Endpoints& ends) const
{
    const auto at = rows_.find(ends);
    if (at == rows_.end())
        return std::nullopt;
    return at->second;
}

Owners owners(std::string_view table)
{
    // Columns: sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...
    Owners out;
    forEachRow(table, [&out](const std::vector<std::string_view>& f) {
        if (f.size() < 10)
            return;
        const auto local = endpoint(f[1]);
        const auto remote = endpoint(f[2]);
        const auto uid = parse<std::uint32_t>(f[7], 10);
        const auto inode = parse<std::uint64_t>(f[9], 10);
        if (!local || !remote || !uid || !inode || *inode == 0)
            return;
        out.add({local->first, local->second, remote->first, remote->second}, *uid);
    });
    return out;
}

Owners readOwners(const std::string& procRoot)
{
    Owners out = owners(readFile(procRoot + "/net/tcp"));
    out.merge(owners(readFile(procRoot + "/net/tcp6")));
    return out;
}

std::optional<std::uint32_t> clientOwner(const std::string& procRoot, const Endpoints& ends)
{
    return readOwners(procRoot).owner(ends);
}

SocketDiag::SocketDiag() : fd_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}

SocketDiag::~SocketDiag()
{
    if (fd_ >= 0)
        ::close(fd_);
}

DiagAnswer SocketDiag::owner(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
                             std::uint16_t remotePort)
{
    if (fd_ < 0)
        return {};
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = ++sequence_;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(localPort);
    message.request.id.idiag_dport = htons(remotePort);
    message.request.id.idiag_src[0] = localAddress;
    message.request.id.idiag_dst[0] = remoteAddress;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd_, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) !=
        static_cast<ssize_t>(sizeof message))
        return {};
    // The kernel answers while sending, so the reply is already queued; an
    // answer left over from an earlier lookup is skipped by its number.
    for (;;) {
        alignas(nlmsghdr) char buffer[8192];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            return {};
        const auto* reply = reinterpret_cast<const nlmsghdr*>(buffer);
        if (!NLMSG_OK(reply, static_cast<std::size_t>(n)) || reply->nlmsg_seq != sequence_)
            continue;
        if (reply->nlmsg_type == SOCK_DIAG_BY_FAMILY && reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
            // A socket no process holds any more has no owner.
            if (found->idiag_inode == 0)
                return {DiagAnswer::Kind::missing, 0};
            return {DiagAnswer::Kind::owner, found->idiag_uid};
        }
        if (reply->nlmsg_type == NLMSG_ERROR && reply->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(reply));
            if (error->error == -ENOENT)
                return {DiagAnswer::Kind::missing, 0};
        }
        return {};
    }
}

}  // namespace PeerCheck
