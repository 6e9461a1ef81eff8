#pragma once
// One running program per user: a second start given tuftkins: URLs hands
// them to the running one over the loopback control interface and ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LinkHandOff {

struct HandedOver {
    enum class Outcome {
        taken,          // the running program took every one
        nobodyListens,  // nothing listens on the port (yet)
        notOurs,        // another user's program holds the port: nothing was sent
        refused,        // the running program answered but did not take one
    };
    Outcome outcome = Outcome::taken;
    // How many of the URLs, from the first, were taken.
    std::size_t taken = 0;
};

// Posts each URL to the control server at 127.0.0.1:port ("url", the URL as
// the body), after making sure that what listens there is this user's: a
// link may carry a chat message or a project's name. The socket tables are
// read under `procRoot`.
HandedOver handOver(const std::vector<std::string>& urls, std::uint16_t port, const std::string& procRoot = "/proc");

}  // namespace LinkHandOff
