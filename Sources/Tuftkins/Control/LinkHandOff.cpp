#include "Control/LinkHandOff.h"

#include "Control/ControlWire.h"
#include "Control/PeerCheck.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace LinkHandOff {

namespace {

// One request, one answer; the status, or 0 when nothing answered.
int postLink(const std::string& body, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    const timeval timeout{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int status = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        const std::string request = "POST /url HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n"
                                    "Content-Type: text/plain\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            std::string answer;
            char buffer[512];
            while (answer.find("\r\n") == std::string::npos) {
                const auto n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                answer.append(buffer, static_cast<std::size_t>(n));
            }
            // "HTTP/1.1 200 OK"
            if (answer.size() >= 12 && answer.compare(0, 5, "HTTP/") == 0) {
                const auto space = answer.find(' ');
                if (space != std::string::npos)
                    status = std::atoi(answer.c_str() + space + 1);
            }
        }
    }
    ::close(fd);
    return status;
}

}  // namespace

HandedOver handOver(const std::vector<std::string>& urls, std::uint16_t port, const std::string& procRoot)
{
    HandedOver out;
    for (const auto& url : urls) {
        const auto listener = PeerCheck::listenerOn(procRoot, port, static_cast<std::uint32_t>(::geteuid()));
        if (listener != PeerCheck::Listener::users) {
            out.outcome = listener == PeerCheck::Listener::none ? HandedOver::Outcome::nobodyListens
                                                                : HandedOver::Outcome::notOurs;
            return out;
        }
        const int status = url.size() > ControlWire::maxBodyCharacters ? 400 : postLink(url, port);
        if (status != 200) {
            out.outcome = status == 0 ? HandedOver::Outcome::nobodyListens : HandedOver::Outcome::refused;
            return out;
        }
        ++out.taken;
    }
    return out;
}

}  // namespace LinkHandOff
