#pragma once
// One running program per user: a second start given tuftkins: URLs hands
// them to the running one over the loopback control interface and ends.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace LinkHandOff {

struct HandedOver {
    enum class Outcome {
        taken,          // the running program took every one
        nobodyListens,  // nothing listens on the port (yet): the link was not sent
        notOurs,        // another user's program holds the port: nothing was sent
        refused,        // the running program answered but did not take one
        noAnswer,       // a link was sent but no answer came in time: it may have been taken
    };
    Outcome outcome = Outcome::taken;
    // How many of the URLs, from the first, were taken.
    std::size_t taken = 0;
    // Why the running program refused the link (its reply's "error").
    std::string error;
};

// How long a sent link's answer is waited for. The running program may be
// busy (a movie being written); a link is never sent twice, so the wait is
// generous.
inline constexpr std::chrono::milliseconds answerWait{10000};

// Posts each URL once to the control server at 127.0.0.1:port ("url", the
// URL as the body), after making sure that what listens there is this
// user's: a link may carry a chat message or a project's name. The socket
// tables are read under `procRoot`.
HandedOver handOver(const std::vector<std::string>& urls, std::uint16_t port, const std::string& procRoot = "/proc",
                    std::chrono::milliseconds wait = answerWait);

}  // namespace LinkHandOff
