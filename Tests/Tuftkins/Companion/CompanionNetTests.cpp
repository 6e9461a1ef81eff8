// The Messages API client and the link hand-off over real loopback sockets:
// a small local server stands in for the API, recording each request and
// answering from a table; the program's own control server takes hand-offs.

#include "Companion/MessagesApi.h"
#include "Control/ControlServer.h"
#include "Control/LinkHandOff.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void ensureApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "CompanionNet";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// Answers every request with the next reply of its table, after the whole
// body named by Content-Length has come.
class FakeApi {
public:
    std::vector<std::string> replies;
    std::vector<std::string> requests;

    FakeApi()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* s = server_.nextPendingConnection();
            auto buffer = std::make_shared<std::string>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                *buffer += s->readAll().toStdString();
                const auto head = buffer->find("\r\n\r\n");
                if (head == std::string::npos)
                    return;
                const auto length = buffer->find("Content-Length: ");
                const std::size_t body = length == std::string::npos ? 0 : std::stoul(buffer->substr(length + 16));
                if (buffer->size() < head + 4 + body)
                    return;
                requests.push_back(*buffer);
                const std::string reply = replies.empty() ? "" : replies.front();
                if (!replies.empty())
                    replies.erase(replies.begin());
                s->write(reply.data(), static_cast<qint64>(reply.size()));
                s->disconnectFromHost();
            });
        });
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/v1/messages"; }

private:
    QTcpServer server_;
};

std::string http(int status, const std::string& type, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

MessagesApi::CallResult callThrough(MessagesNet& net, const MessagesApi::Request& request)
{
    std::optional<MessagesApi::CallResult> result;
    QEventLoop loop;
    net.post(request, [&](const MessagesApi::Answer& a) {
        result = MessagesApi::read(a);
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, [&loop] { loop.quit(); });
    if (!result)
        loop.exec();
    return result.value_or(MessagesApi::CallResult::failure("no answer"));
}

TEST(CompanionNet, PostsTheRequestAndReadsEachAnswer)
{
    ensureApplication();
    FakeApi api;
    api.replies = {
        http(200, "application/json", R"({"content":[{"type":"text","text":"Hi!"}]})"),
        http(401, "application/json", R"({"error":{"message":"invalid"}})"),
        http(500, "text/html", "<b>down</b>"),
        http(429, "application/json", R"({"error":{}})"),
    };
    const auto net = makeQtMessagesNet();
    const auto request = MessagesApi::build(api.url(), "sk-local", "Be small.",
                                            nlohmann::json::parse(R"([{"role":"user","content":"hi"}])"));
    EXPECT_EQ(callThrough(*net, request), MessagesApi::CallResult::success("Hi!"));
    EXPECT_EQ(callThrough(*net, request),
              MessagesApi::CallResult::failure("That API key didn't work; add it again on this page"));
    EXPECT_EQ(callThrough(*net, request),
              MessagesApi::CallResult::failure("Claude sent back something unexpected (HTTP 500)"));
    EXPECT_EQ(callThrough(*net, request), MessagesApi::CallResult::failure("HTTP 429"));

    ASSERT_EQ(api.requests.size(), 4u);
    const std::string& first = api.requests[0];
    EXPECT_EQ(first.rfind("POST /v1/messages HTTP/1.1\r\n", 0), 0u);
    for (const char* header : {"content-type: application/json\r\n", "x-api-key: sk-local\r\n",
                               "anthropic-version: 2026-10-21\r\n",
                               "anthropic-beta: server-side-fallback-2026-07-01\r\n"}) {
        std::string lower = first;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(lower.find(header), std::string::npos) << header;
    }
    EXPECT_EQ(first.substr(first.find("\r\n\r\n") + 4), request.body);
}

TEST(CompanionNet, NothingListeningIsAClearFailure)
{
    ensureApplication();
    std::uint16_t port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    const auto net = makeQtMessagesNet();
    const auto request = MessagesApi::build("http://127.0.0.1:" + std::to_string(port) + "/v1/messages", "sk",
                                            "s", nlohmann::json::array());
    const auto result = callThrough(*net, request);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text.rfind("Couldn't reach Claude (", 0), 0u);
    EXPECT_EQ(result.text.find("sk"), std::string::npos);
}

// Hands the links over from a thread of its own, as a second start does,
// while this thread's event loop serves them.
LinkHandOff::HandedOver handOverWhileServing(const std::vector<std::string>& urls, std::uint16_t port)
{
    LinkHandOff::HandedOver handed{LinkHandOff::HandedOver::Outcome::refused, 0, {}};
    QEventLoop loop;
    std::thread second([&] {
        handed = LinkHandOff::handOver(urls, port);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(60000, &loop, [&loop] { loop.quit(); });
    loop.exec();
    second.join();
    return handed;
}

TEST(CompanionNet, ASecondStartHandsItsLinksToTheRunningOne)
{
    ensureApplication();
    std::vector<std::pair<std::string, ControlQuery>> calls;
    ControlServer server([&](const std::string&, const std::string& path, const ControlQuery& query) {
        calls.emplace_back(path, query);
        return ControlReply{200, R"({"ok":true})"};
    });
    server.start(0);
    ASSERT_TRUE(server.isListening());
    const auto port = server.port();

    const auto handed = handOverWhileServing({"tuftkins://dance", "tuftkins:wave?x=1"}, port);
    EXPECT_EQ(handed.outcome, LinkHandOff::HandedOver::Outcome::taken);
    EXPECT_EQ(handed.taken, 2u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::pair<std::string, ControlQuery>{"/url", {{"_body", "tuftkins://dance"}}}));
    EXPECT_EQ(calls[1].second.at("_body"), "tuftkins:wave?x=1");

    // With nobody listening the second start goes on by itself.
    std::uint16_t free = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        free = probe.serverPort();
    }
    EXPECT_EQ(LinkHandOff::handOver({"tuftkins://dance"}, free).outcome,
              LinkHandOff::HandedOver::Outcome::nobodyListens);
}

// While our program is not running another local user may hold its port: a
// link can carry a chat message, so it is not even connected to.
TEST(CompanionNet, ALinkIsNotHandedToAnotherUsersListener)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a listener of another user needs root; the socket tables' cases cover the check";
    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain system calls after a fork. The socket is nobody's from its making.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        int fd = -1;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || (fd = ::socket(AF_INET, SOCK_STREAM, 0)) < 0 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0 ||
            ::write(toParent[1], &at.sin_port, sizeof at.sin_port) != sizeof at.sin_port)
            ::_exit(1);
        // What the first connection brings goes back to the test.
        const int first = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        ssize_t n = 0;
        while (first >= 0 && (n = ::read(first, buffer, sizeof buffer)) > 0)
            if (::write(toParent[1], buffer, static_cast<std::size_t>(n)) != n)
                break;
        ::_exit(0);
    }
    ::close(toParent[1]);
    in_port_t networkPort = 0;
    ASSERT_EQ(::read(toParent[0], &networkPort, sizeof networkPort), static_cast<ssize_t>(sizeof networkPort));
    const std::uint16_t port = ntohs(networkPort);

    const auto handed = LinkHandOff::handOver({"tuftkins://chat/send?text=the%20new%20password"}, port);
    EXPECT_EQ(handed.outcome, LinkHandOff::HandedOver::Outcome::notOurs);
    EXPECT_EQ(handed.taken, 0u);

    // A connection of the test's own, sending nothing, comes first unless
    // the hand-off connected before it.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = networkPort;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(probe, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ::close(probe);
    std::string received;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(toParent[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(toParent[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(received, "");
}

// What the second start tells: the running program's refusal, with its
// reason, stops the hand-off at that link.
TEST(CompanionNet, ARefusedLinkIsToldWithTheRunningProgramsReason)
{
    ensureApplication();
    std::vector<std::string> bodies;
    ControlServer server([&](const std::string&, const std::string&, const ControlQuery& query) {
        bodies.push_back(query.at("_body"));
        return bodies.size() == 1 ? ControlReply{200, R"({"ok":true})"}
                                  : ControlReply{403, R"({"ok":false,"error":"refused the link command \"claude\""})"};
    });
    server.start(0);
    ASSERT_TRUE(server.isListening());
    const auto port = server.port();
    const auto handed = handOverWhileServing({"tuftkins://dance", "tuftkins://claude", "tuftkins://wave"}, port);
    EXPECT_EQ(handed.outcome, LinkHandOff::HandedOver::Outcome::refused);
    EXPECT_EQ(handed.taken, 1u);
    EXPECT_EQ(handed.error, R"(refused the link command "claude")");
    EXPECT_EQ(bodies, (std::vector<std::string>{"tuftkins://dance", "tuftkins://claude"}));
}

// A running program that does not answer (stopped, or busy past the wait)
// may still take the link later: it is sent once and the start says it got
// no answer, never that nobody listens (which would send it again).
TEST(CompanionNet, ALinkSentToAProgramThatDoesNotAnswerIsSentOnce)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const auto handed = LinkHandOff::handOver({"tuftkins://dance"}, ntohs(at.sin_port), "/proc",
                                              std::chrono::milliseconds(50));
    EXPECT_EQ(handed.outcome, LinkHandOff::HandedOver::Outcome::noAnswer);
    EXPECT_EQ(handed.taken, 0u);
    // One connection waits, holding the link's request.
    const int first = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(first, 0);
    char buffer[512];
    const auto n = ::recv(first, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(buffer, static_cast<std::size_t>(n)).find("tuftkins://dance"), std::string::npos);
    ::close(first);
    ::close(listener);
}

}  // namespace
