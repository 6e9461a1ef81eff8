#pragma once
// Which local user owns the other end of a loopback connection, read from
// the kernel's socket tables (/proc/net/tcp and /proc/net/tcp6). The control
// interface answers only its own user.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace PeerCheck {

// Owner uid of every socket in the tables that some process still holds
// (inode not 0), by (local port, remote port).
using Owners = std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint32_t>;
Owners owners(std::string_view table);
// Both tables under `procRoot` ("/proc"), tcp first: one read serves every
// connection accepted together.
Owners readOwners(const std::string& procRoot);

// The owner uid of the socket in one table (the text of /proc/net/tcp or
// tcp6) whose local port is `localPort` and remote port `remotePort`. A
// socket no process holds any more (inode 0) has no owner.
std::optional<std::uint32_t> ownerIn(std::string_view table, std::uint16_t localPort, std::uint16_t remotePort);

// The owner uid of the client socket of a connection to `serverPort` from
// `clientPort`, looked up in `<procRoot>/net/tcp` and then `tcp6`.
std::optional<std::uint32_t> clientOwner(const std::string& procRoot, std::uint16_t clientPort,
                                         std::uint16_t serverPort);

}  // namespace PeerCheck
