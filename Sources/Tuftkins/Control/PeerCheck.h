#pragma once
// Which local user owns the other end of a loopback connection. The control
// interface answers only its own user. The kernel's socket diagnostics find
// one socket at once; the socket tables (/proc/net/tcp and tcp6) list every
// socket of the machine, closed ones waiting out their time included, so they
// are read only when the diagnostics cannot be asked.

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PeerCheck {

// The two ends of a TCP socket as its own side sees them. Addresses are the
// 16 bytes of an IPv6 address in network order, an IPv4 address written as
// its IPv4-mapped form, so a connection reads the same from either table.
struct Endpoints {
    std::array<std::uint8_t, 16> localAddress{};
    std::uint16_t localPort = 0;
    std::array<std::uint8_t, 16> remoteAddress{};
    std::uint16_t remotePort = 0;
    auto operator<=>(const Endpoints&) const = default;
};
// Addresses in network byte order, ports in host order.
Endpoints ipv4Endpoints(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
                        std::uint16_t remotePort);

// Owner uid of every socket in the tables that some process still holds
// (inode not 0), by all four of its addresses and ports: two sockets may
// share both ports (a client may bind the server's own port on another
// loopback address), never all four. Should two held rows ever name the same
// ends, neither decides: such a socket has no owner.
class Owners {
public:
    void add(const Endpoints& ends, std::uint32_t uid);
    void merge(const Owners& other);
    std::optional<std::uint32_t> owner(const Endpoints& ends) const;

private:
    // None: more than one row named these ends.
    std::map<Endpoints, std::optional<std::uint32_t>> rows_;
};
// The owners in one table (the text of /proc/net/tcp or tcp6).
Owners owners(std::string_view table);
// Both tables under `procRoot` ("/proc"), tcp first: one read serves every
// connection accepted together.
Owners readOwners(const std::string& procRoot);

// The owner uid of the socket with these ends, looked up in
// `<procRoot>/net/tcp` and `tcp6`.
std::optional<std::uint32_t> clientOwner(const std::string& procRoot, const Endpoints& ends);

// The owner uid of every socket listening where a connection to
// 127.0.0.1:port lands: one bound to 127.0.0.1 or to every address in `tcp`
// (the text of /proc/net/tcp), or to ::ffff:127.0.0.1 or every address in
// `tcp6` (such a socket takes IPv4 connections too unless it was made
// IPv6-only, which the table does not tell).
std::vector<std::uint32_t> loopbackListeners(std::string_view tcp, std::string_view tcp6, std::uint16_t port);

// Whose is what listens on 127.0.0.1:port, read in the tables under
// `procRoot`: `uid`'s only when all of it is theirs. A client asks before it
// sends anything: while our program is not running, another local user may
// hold the port.
enum class Listener { none, users, anotherUsers };
Listener listenerOn(const std::string& procRoot, std::uint16_t port, std::uint32_t uid);

// The kernel's socket diagnostics answer for one TCP socket over IPv4: its
// owner, "no such socket", or "cannot ask" when the diagnostics interface is
// not available.
struct DiagAnswer {
    enum class Kind { owner, missing, unavailable };
    Kind kind = Kind::unavailable;
    std::uint32_t uid = 0;
};

// One channel to the kernel's socket diagnostics, kept open for every lookup.
class SocketDiag {
public:
    SocketDiag();
    SocketDiag(const SocketDiag&) = delete;
    SocketDiag& operator=(const SocketDiag&) = delete;
    ~SocketDiag();

    // The socket with exactly these addresses (network byte order) and ports
    // (host order), as its own side sees them.
    DiagAnswer owner(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
                     std::uint16_t remotePort);

private:
    int fd_ = -1;
    std::uint32_t sequence_ = 0;
};

}  // namespace PeerCheck
