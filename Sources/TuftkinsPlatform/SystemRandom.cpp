#include "SystemRandom.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

std::uint64_t systemRandom64()
{
    unsigned char bytes[8];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    std::uint64_t value = 0;
    if (got == sizeof bytes) {
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    // getrandom cannot fail on a kernel that has it; this only keeps a
    // seed varied on one that does not.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_nsec) ^ (static_cast<std::uint64_t>(ts.tv_sec) << 30) ^
           static_cast<std::uint64_t>(::getpid());
}
