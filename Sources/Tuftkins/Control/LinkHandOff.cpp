#include "Control/LinkHandOff.h"

#include "Control/PeerCheck.h"
#include "Wire/ControlWire.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace LinkHandOff {

namespace {

struct Posted {
    bool sent = false;  // connected and the request went out
    int status = 0;     // 0: no answer
    std::string body;
};

// One request, one answer, read to its end (the server closes).
Posted postLink(const std::string& body, std::uint16_t port, std::chrono::milliseconds wait)
{
    Posted out;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return out;
    const timeval sendTimeout{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return out;
    }
    const std::string request = "POST /url HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n"
                                "Content-Type: text/plain\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // Once anything left, the link may have arrived: it is not sent again.
    out.sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) > 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::string answer;
    char buffer[512];
    while (out.sent && answer.size() < 65536) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            break;
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // "HTTP/1.1 200 OK", the headers, a blank line and the body.
    const auto headersEnd = answer.find("\r\n\r\n");
    if (headersEnd == std::string::npos || answer.compare(0, 5, "HTTP/") != 0)
        return out;
    const auto space = answer.find(' ');
    if (space != std::string::npos && space < headersEnd)
        out.status = std::atoi(answer.c_str() + space + 1);
    out.body = answer.substr(headersEnd + 4);
    return out;
}

// The "error" of a refusal's JSON body; its status when it has none.
std::string refusalText(const Posted& posted)
{
    const auto body = nlohmann::json::parse(posted.body, nullptr, false);
    if (body.is_object())
        if (const auto error = body.find("error"); error != body.end() && error->is_string())
            return error->get<std::string>();
    return "status " + std::to_string(posted.status);
}

}  // namespace

HandedOver handOver(const std::vector<std::string>& urls, std::uint16_t port, const std::string& procRoot,
                    std::chrono::milliseconds wait)
{
    HandedOver out;
    for (const auto& url : urls) {
        const auto listener = PeerCheck::listenerOn(procRoot, port, static_cast<std::uint32_t>(::geteuid()));
        if (listener != PeerCheck::Listener::users) {
            out.outcome = listener == PeerCheck::Listener::none ? HandedOver::Outcome::nobodyListens
                                                                : HandedOver::Outcome::notOurs;
            return out;
        }
        if (url.size() > ControlWire::maxBodyCharacters) {
            out.outcome = HandedOver::Outcome::refused;
            out.error = "the link is longer than " + std::to_string(ControlWire::maxBodyCharacters) + " characters";
            return out;
        }
        const Posted posted = postLink(url, port, wait);
        if (!posted.sent) {
            out.outcome = HandedOver::Outcome::nobodyListens;
            return out;
        }
        if (posted.status == 0) {
            out.outcome = HandedOver::Outcome::noAnswer;
            return out;
        }
        if (posted.status < 200 || posted.status >= 300) {
            out.outcome = HandedOver::Outcome::refused;
            out.error = refusalText(posted);
            return out;
        }
        ++out.taken;
    }
    return out;
}

}  // namespace LinkHandOff
