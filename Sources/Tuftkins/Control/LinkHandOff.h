#pragma once
// One running program per user: a second start given tuftkins: URLs hands
// them to the running one over the loopback control interface and ends.

#include <cstdint>
#include <string>
#include <vector>

namespace LinkHandOff {

// The arguments that are tuftkins: URLs, in order.
std::vector<std::string> links(const std::vector<std::string>& arguments);

// Posts each URL to the control server at 127.0.0.1:port ("url", the URL as
// the body). True when a running program took every one; false when none
// answers (nothing listens) or one was refused, so this process goes on.
bool handOver(const std::vector<std::string>& urls, std::uint16_t port);

}  // namespace LinkHandOff
