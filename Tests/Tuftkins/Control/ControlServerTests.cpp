#include "Control/ControlDispatcher.h"
#include "Control/ControlServer.h"

#include "FakeControlHost.h"
#include "TestSpecies.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The test application measures how much of the main thread each event
// delivery takes: processor time, so that the machine's other work does not
// count against the server.
class TimingApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    double longestEventMs = 0;
    std::string longestWhat;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // The receiver may be gone once the event is handled: name it first,
        // with its owners, for the failure message.
        std::array<const char*, 4> names{};
        QObject* named = receiver;
        for (auto& name : names) {
            if (!named)
                break;
            name = named->metaObject()->className();
            named = named->parent();
        }
        const int type = event->type();
        const double start = threadCpuMs();
        const bool handled = QCoreApplication::notify(receiver, event);
        const double took = threadCpuMs() - start;
        if (took > longestEventMs) {
            longestEventMs = took;
            longestWhat = "event " + std::to_string(type);
            for (const char* name : names)
                if (name)
                    longestWhat += std::string(" in ") + name;
        }
        return handled;
    }
};

TimingApplication& ensureApplication()
{
    static int argc = 1;
    static char name[] = "TuftkinsAppTests";
    static char* argv[] = {name, nullptr};
    static TimingApplication app(argc, argv);
    return app;
}

// A blocking client socket connected to the server, with a read time-out so
// a server fault fails the test instead of hanging it.
struct Client {
    int fd = -1;

    // From `fromAddress` (host order) and `fromPort` when given, else from wherever the kernel picks.
    explicit Client(std::uint16_t port, std::uint32_t fromAddress = 0, std::uint16_t fromPort = 0)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (fromAddress != 0) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_port = htons(fromPort);
            from.sin_addr.s_addr = htonl(fromAddress);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
                ::close(fd);
                fd = -1;
                return;
            }
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client()
    {
        if (fd >= 0)
            ::close(fd);
    }

    void send(std::string_view bytes) const { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Everything until the server closes.
    std::string receiveAll() const
    {
        std::string out;
        char buffer[4096];
        for (;;) {
            const auto n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return out;
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
};

// Runs `work` on a client thread while the main thread serves.
template <class Work>
auto whileServing(Work work)
{
    using Result = decltype(work());
    Result result{};
    QEventLoop loop;
    std::thread client([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(60000, &loop, [&loop] { loop.quit(); });
    loop.exec();
    client.join();
    return result;
}

std::string roundTrip(std::uint16_t port, std::string_view request)
{
    Client c(port);
    c.send(request);
    return c.receiveAll();
}

constexpr std::string_view statusRequest = "GET /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n";

// Whether the server has answered or closed: something to read, or the end.
bool serverSpoke(const Client& c)
{
    char byte;
    const auto n = ::recv(c.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

// A client that sends `atOnce`, then `trickled` one byte per `gap`, until the
// server answers or closes; returns the answer and how long it took from the
// connection on.
std::pair<std::string, std::chrono::milliseconds> trickle(std::uint16_t port, std::string_view atOnce,
                                                          std::string_view trickled, std::chrono::milliseconds gap)
{
    const auto start = std::chrono::steady_clock::now();
    Client c(port);
    c.send(atOnce);
    for (const char byte : trickled) {
        std::this_thread::sleep_for(gap);
        if (serverSpoke(c))
            break;
        c.send(std::string_view(&byte, 1));
    }
    std::string answer = c.receiveAll();
    return {std::move(answer), std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)};
}

// Runs the event loop until `done` holds or `limitMs` pass; whether it holds.
bool serveUntil(const std::function<bool()>& done, int limitMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(limitMs, &loop, [&loop] { loop.quit(); });
    if (!done())
        loop.exec();
    return done();
}

std::string jsonReply(int status, std::string_view body)
{
    return ControlWire::reply(status, ControlWire::jsonType, body);
}

struct Served : ::testing::Test {
    std::vector<std::tuple<std::string, std::string, ControlQuery>> calls;
    std::vector<std::string> logged;
    std::unique_ptr<ControlServer> server;

    void SetUp() override { ensureApplication(); }

    void start(ControlServer::Options options = {})
    {
        options.log = [this](const std::string& line) { logged.push_back(line); };
        server = std::make_unique<ControlServer>(
            [this](const std::string& method, const std::string& path, const ControlQuery& query) {
                calls.emplace_back(method, path, query);
                return ControlReply{200, R"({"ok":true,"n":"é"})"};
            },
            options);
        server->pages["/chat"] = [] { return std::string("<p>chat</p>"); };
        server->start(0);
        ASSERT_TRUE(server->isListening());
    }
};

TEST_F(Served, AnswersOverTheWireByteForByte)
{
    start();
    const auto port = server->port();
    const std::string answer = whileServing([port] {
        return roundTrip(port, "GET /Status?x=%41+b HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nX-Tuftkins: 1\r\n\r\n");
    });
    EXPECT_EQ(answer, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 20\r\n"
                      "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\n"
                      "Connection: close\r\n\r\n{\"ok\":true,\"n\":\"\xC3\xA9\"}");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_tuple(std::string("GET"), std::string("/Status"), ControlQuery{{"x", "%41+b"}}));

    const std::string page =
        whileServing([port] { return roundTrip(port, "GET /chat HTTP/1.1\r\nHost: localhost\r\n\r\n"); });
    EXPECT_EQ(page, ControlWire::reply(200, ControlWire::htmlType, "<p>chat</p>"));
}

TEST_F(Served, HearsEveryRequestAlreadyWaitingInTheOrderItCame)
{
    // The event loop has taken one connection before its request came; more
    // than a batch of others wait in the kernel's queue, one of them with
    // half a request. None of it is read until asked.
    start();
    const auto port = server->port();
    const auto request = [](int n) {
        return "POST /claude?n=" + std::to_string(n) + " HTTP/1.1\r\nHost: localhost\r\n" +
               "X-Tuftkins: 1\r\nContent-Length: 0\r\n\r\n";
    };
    Client taken(port);
    ASSERT_TRUE(serveUntil([this] { return server->openConnections() == 1; }, 10000));
    taken.send(request(0));
    std::vector<std::unique_ptr<Client>> queued;
    for (int n = 1; n <= 12; ++n) {
        queued.push_back(std::make_unique<Client>(port));
        queued.back()->send(n == 6 ? std::string("POST /claude?n=6 HTTP/1.1\r\nHost: loc") : request(n));
    }
    EXPECT_TRUE(calls.empty());

    server->hearWaiting();
    std::vector<std::string> heard;
    for (const auto& [method, path, query] : calls)
        heard.push_back(query.at("n"));
    EXPECT_EQ(heard, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(taken.receiveAll(), jsonReply(200, R"({"ok":true,"n":"é"})"));
}

TEST_F(Served, WaitsForTheWholeBodyThatContentLengthNames)
{
    start();
    const auto port = server->port();
    const std::string answer = whileServing([port] {
        Client c(port);
        c.send("POST /say HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 11\r\n\r\nhello");
        // The rest comes in a segment of its own, well inside the quiet time.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        c.send(" world");
        return c.receiveAll();
    });
    EXPECT_EQ(answer, jsonReply(200, R"({"ok":true,"n":"é"})"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<2>(calls[0]).at("_body"), "hello world");
}

TEST_F(Served, GivesTheGoAheadToAClientThatWaitsForIt)
{
    start();
    const auto port = server->port();
    const auto [goAhead, answer] = whileServing([port] {
        Client c(port);
        c.send("POST /say HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 3\r\n"
               "Expect: 100-continue\r\n\r\n");
        std::string first(ControlWire::continueLine.size(), '\0');
        const auto n = ::recv(c.fd, first.data(), first.size(), MSG_WAITALL);
        first.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        c.send("abc");
        return std::pair{first, c.receiveAll()};
    });
    EXPECT_EQ(goAhead, ControlWire::continueLine);
    EXPECT_EQ(answer, jsonReply(200, R"({"ok":true,"n":"é"})"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<2>(calls[0]).at("_body"), "abc");
}

TEST_F(Served, RoutesWhatArrivedOnceTheSenderFallsQuiet)
{
    ControlServer::Options options;
    options.quietMs = 100;
    start(options);
    const auto port = server->port();
    const std::string answer = whileServing([port] {
        Client c(port);
        c.send("GET /status HTTP/1.1\nHost: localhost\nX-Tuftkins: 1\n\n");
        return c.receiveAll();
    });
    EXPECT_EQ(answer, jsonReply(403, ControlWire::badHostBody));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, RefusesRequestsPastTheLimit)
{
    start();
    const auto port = server->port();
    const auto answers = whileServing([port] {
        const std::string head = "POST /say HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n";
        return std::vector<std::string>{
            roundTrip(port, head + "Content-Length: 8200\r\n\r\n"),
            roundTrip(port, head + "X-Filler: " + std::string(8200, 'y')),
        };
    });
    for (const std::string& answer : answers)
        EXPECT_EQ(answer, jsonReply(400, ControlWire::badRequestBody));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, ClosesSilentAndUnreadableConnectionsWithoutAnswer)
{
    ControlServer::Options options;
    options.deadlineMs = 150;
    options.quietMs = 100;
    start(options);
    const auto port = server->port();
    const auto answers = whileServing([port] {
        Client silent(port);
        Client binary(port);
        binary.send("GET /\xFF HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n");
        Client cutCharacter(port);
        cutCharacter.send("GET /status?x=\xE2\x82");
        return std::vector<std::string>{silent.receiveAll(), binary.receiveAll(), cutCharacter.receiveAll()};
    });
    for (const std::string& answer : answers)
        EXPECT_EQ(answer, "");
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, AnswersOnlyItsOwnUser)
{
    ControlServer::Options options;
    options.user = static_cast<std::uint32_t>(geteuid()) + 1;
    start(options);
    const auto port = server->port();
    const std::string request = "GET /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n";
    EXPECT_EQ(whileServing([&] { return roundTrip(port, request); }), jsonReply(403, ControlWire::wrongUserBody));

    // A connection missing from the socket tables is refused too.
    options.user.reset();
    options.socketDiag = false;
    options.procRoot = (std::filesystem::temp_directory_path() / "no-such-proc").string();
    start(options);
    const auto other = server->port();
    EXPECT_EQ(whileServing([&] { return roundTrip(other, request); }), jsonReply(403, ControlWire::wrongUserBody));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, WithoutSocketDiagnosticsAClientBoundToOurPortIsNotTakenForOurOwnSocket)
{
    // Another user's client on 127.0.0.2 bound to the server's own port: our
    // side of the connection and theirs have the same two ports. The socket
    // table names ours first, as the kernel may.
    const auto root = std::filesystem::temp_directory_path() / ("served-proc-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "net");
    ControlServer::Options options;
    options.socketDiag = false;
    options.procRoot = root.string();
    start(options);
    const auto port = server->port();
    const auto row = [port](const char* local, const char* remote, std::uint32_t uid, int inode) {
        char hexPort[5];
        std::snprintf(hexPort, sizeof hexPort, "%04X", port);
        return std::string("   0: ") + local + ":" + hexPort + " " + remote + ":" + hexPort +
               " 01 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) + "        0 " +
               std::to_string(inode) + " 1\n";
    };
    const auto me = static_cast<std::uint32_t>(geteuid());
    std::ofstream(root / "net/tcp")
        << "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        << row("0100007F", "0200007F", me, 11) << row("0200007F", "0100007F", me + 1, 12);
    const std::string answer = whileServing([port] {
        Client c(port, 0x7F000002u, port);
        c.send(statusRequest);
        return c.receiveAll();
    });
    EXPECT_EQ(answer, jsonReply(403, ControlWire::wrongUserBody));
    EXPECT_TRUE(calls.empty());
    std::filesystem::remove_all(root);
}

// The same with two real users and the kernel's own socket table: a client
// of another user's ("nobody") binds the server's port on each of many
// loopback addresses, so that the table lists its row before ours for some.
TEST_F(Served, WithoutSocketDiagnosticsAnotherRealUserBoundToOurPortIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a client as another user";
    ControlServer::Options options;
    options.socketDiag = false;
    start(options);
    const auto port = server->port();
    constexpr int sources = 38;
    const std::string answers = whileServing([port] {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return std::string("no pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            // Only plain system calls after a fork.
            ::close(pipeFds[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(1);
            for (int host = 2; host < 2 + sources; ++host) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                const timeval timeout{10, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
                sockaddr_in from{};
                from.sin_family = AF_INET;
                from.sin_port = htons(port);
                from.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(host));
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                // The status line's first 12 bytes ("HTTP/1.1 403"), then a line end.
                char status[14] = "no answer\n";
                if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                    ::send(fd, statusRequest.data(), statusRequest.size(), MSG_NOSIGNAL) > 0 &&
                    ::recv(fd, status, 12, MSG_WAITALL) == 12) {
                    status[12] = '\n';
                    status[13] = '\0';
                }
                ::close(fd);
                if (::write(pipeFds[1], status, std::strlen(status)) < 0)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string out;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        ::waitpid(child, nullptr, 0);
        return out;
    });
    std::string refused;
    for (int i = 0; i < sources; ++i)
        refused += "HTTP/1.1 403\n";
    EXPECT_EQ(answers, refused);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, RefusesAnotherUsersConnectionBeforeItsRequestArrives)
{
    ControlServer::Options options;
    options.user = static_cast<std::uint32_t>(geteuid()) + 1;
    // Neither the quiet nor the deadline could end the request in time.
    options.quietMs = 30000;
    options.deadlineMs = 30000;
    start(options);
    const auto port = server->port();
    const auto [answer, took] =
        whileServing([port] { return trickle(port, "GET /status HTTP/1.1\r\n", "Host: x", std::chrono::milliseconds(300)); });
    EXPECT_EQ(answer, jsonReply(403, ControlWire::wrongUserBody));
    EXPECT_LT(took.count(), 5000);
    EXPECT_EQ(server->openConnections(), 0u);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, ATricklingRequestGetsBadRequestAtItsDeadline)
{
    ControlServer::Options options;
    options.deadlineMs = 400;
    start(options);
    const auto port = server->port();
    struct Case {
        std::string atOnce;
        std::string trickled;
    };
    const std::vector<Case> cases{
        // The head never ends: every byte comes well inside the quiet time.
        {"GET /status HTTP/1.1\r\n", "X-Filler: " + std::string(200, 'a')},
        // The head has come; the declared body trickles.
        {"POST /say HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: 200\r\n\r\n",
         std::string(200, 'b')},
    };
    for (const Case& c : cases) {
        const auto [answer, took] =
            whileServing([&] { return trickle(port, c.atOnce, c.trickled, std::chrono::milliseconds(20)); });
        EXPECT_EQ(answer, jsonReply(400, ControlWire::badRequestBody)) << c.atOnce;
        EXPECT_GE(took.count(), 390) << c.atOnce;
        // At the deadline, not when the client runs out of bytes (4 s).
        EXPECT_LT(took.count(), 2500) << c.atOnce;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, AShortBodyIsABadRequestAndNeverReachesTheHandler)
{
    ControlServer::Options options;
    options.quietMs = 100;
    start(options);
    const auto port = server->port();
    const std::string answer = whileServing([port] {
        return roundTrip(port, "POST /moss?minutes=77 HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n"
                               "Content-Length: 50\r\n\r\nhello");
    });
    EXPECT_EQ(answer, jsonReply(400, ControlWire::badRequestBody));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, ABodyFramedAnyOtherWayThanOnePlainLengthIsABadRequest)
{
    start();
    const auto port = server->port();
    const std::string head = "POST /moss?minutes=77 HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n";
    const auto answers = whileServing([&] {
        return std::vector<std::string>{
            roundTrip(port, head + "Content-Length: 5x\r\n\r\nhello"),
            roundTrip(port, head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello"),
            roundTrip(port, head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
        };
    });
    for (const std::string& answer : answers)
        EXPECT_EQ(answer, jsonReply(400, ControlWire::badRequestBody));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, KeepsAtMostItsCapOpenAndStillAnswersAFreshRequest)
{
    start();
    const std::size_t cap = ControlServer::Options{}.maxConnections;
    std::size_t most = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { most = std::max(most, server->openConnections()); });
    watch.start(1);
    const auto port = server->port();
    const auto [answer, closedByServer] = whileServing([port, cap] {
        const std::size_t slowCount = cap + 36;
        std::vector<std::unique_ptr<Client>> slow;
        for (std::size_t i = 0; i < slowCount; ++i) {
            slow.push_back(std::make_unique<Client>(port));
            slow.back()->send("G");
        }
        // They trickle on, well inside the quiet time, while a fresh request comes.
        const std::string rest = "ET /status HTTP/1.1\r\nHost: localhost\r\n";
        for (std::size_t k = 0; k < 10; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const auto& c : slow)
                c->send(rest.substr(k, 1));
        }
        std::string fresh = roundTrip(port, statusRequest);
        std::size_t closed = 0;
        for (const auto& c : slow)
            closed += serverSpoke(*c) ? 1 : 0;
        return std::pair{fresh, closed};
    });
    watch.stop();
    most = std::max(most, server->openConnections());
    EXPECT_EQ(answer, jsonReply(200, R"({"ok":true,"n":"é"})"));
    EXPECT_LE(most, cap);
    // Room was made by closing slow ones, without an answer.
    EXPECT_GE(closedByServer, 37u);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Served, DropsAnAnsweredConnectionThatTheClientKeepsOpen)
{
    ControlServer::Options options;
    options.lingerMs = 200;
    start(options);
    Client kept(server->port());
    const std::string answer = whileServing([&kept] {
        kept.send(statusRequest);
        return kept.receiveAll();  // our side ends at the server's half-close; the socket stays open
    });
    EXPECT_EQ(answer, jsonReply(200, R"({"ok":true,"n":"é"})"));
    EXPECT_TRUE(serveUntil([this] { return server->openConnections() == 0; }, 5000));
}

TEST_F(Served, GoingAwayClosesItsConnections)
{
    start();
    const auto port = server->port();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this] {
        if (server && server->openConnections() == 1)
            server.reset();
    });
    watch.start(5);
    const std::string answer = whileServing([port] {
        Client c(port);
        c.send("GET /status HTTP/1.1\r\n");
        return c.receiveAll();
    });
    EXPECT_EQ(answer, "");
    EXPECT_FALSE(server);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Served, SaysATakenPortOnceAndTakesItWhenItComesFree)
{
    start();
    const std::uint16_t port = server->port();
    ControlServer::Options options;
    options.log = [this](const std::string& line) { logged.push_back(line); };
    options.retryMs = 20;
    int changes = 0;
    ControlServer second(
        [](const std::string&, const std::string&, const ControlQuery&) {
            return ControlReply{200, R"({"ok":"second"})"};
        },
        options);
    second.onListeningChanged = [&changes] { ++changes; };
    second.start(port);
    EXPECT_FALSE(second.isListening());
    EXPECT_EQ(second.portUnavailable(), port);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("Tuftkins control channel unavailable: ", 0), 0u) << logged[0];
    EXPECT_NE(logged[0].find("127.0.0.1:" + std::to_string(port)), std::string::npos) << logged[0];

    // Asking again and again says nothing more while the port stays taken.
    serveUntil([] { return false; }, 200);
    EXPECT_FALSE(second.isListening());
    EXPECT_EQ(logged.size(), 1u);

    server.reset();
    ASSERT_TRUE(serveUntil([&second] { return second.isListening(); }, 60000));
    EXPECT_EQ(second.port(), port);
    EXPECT_EQ(second.portUnavailable(), std::nullopt);
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1], "Tuftkins control channel listening on 127.0.0.1:" + std::to_string(port));
    const std::string answer = whileServing(
        [port] { return roundTrip(port, "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tuftkins: 1\r\n\r\n"); });
    EXPECT_NE(answer.find(R"({"ok":"second"})"), std::string::npos) << answer;
}

// 200 connections that send nothing or garbage while 1000 status requests
// are made: every status request is answered, and the frame timer keeps
// its pace.
TEST(ControlServerLoad, ServesEveryValidRequestBesideIdleAndGarbageConnections)
{
    TimingApplication& app = ensureApplication();
    FakeControlHost host;
    for (std::int64_t i = 1; i <= 6; ++i) {
        auto c = std::make_shared<Creature>(i, TestSpecies::basic(), Vec2{100.0 * i, 200});
        c->activity = Activity::idle;
        host.model.creatures.push_back(c);
    }
    ControlDispatcher dispatcher(host);
    ControlServer server([&](const std::string& m, const std::string& p,
                             const ControlQuery& q) { return dispatcher.handleControl(m, p, q); });
    server.start(0);
    ASSERT_TRUE(server.isListening());
    const auto port = server.port();
    const std::string expected = jsonReply(200, dispatcher.handleControl("GET", "status", {}).body);

    // The frame timer: the longest gap between two of its ticks, on the wall
    // clock and in the main thread's own CPU time (reported, to tell the
    // server's work from the machine's).
    constexpr int frameMs = 16;
    const auto threadCpuMs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 lastCpu = threadCpuMs();
    qint64 longestCpuGap = 0;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 cpu = threadCpuMs();
        longestGap = std::max(longestGap, now - lastTick);
        longestCpuGap = std::max(longestCpuGap, cpu - lastCpu);
        lastTick = now;
        lastCpu = cpu;
    });
    frames.start(frameMs);
    app.longestEventMs = 0;

    const int answered = whileServing([&] {
        std::vector<std::unique_ptr<Client>> bad;
        for (int i = 0; i < 200; ++i) {
            auto c = std::make_unique<Client>(port);
            if (i % 2 == 1) {
                std::string garbage;
                for (int k = 0; k < 64 + i * 37; ++k)
                    garbage += static_cast<char>((k * 131 + i * 17) % 256);
                c->send(garbage);
            }
            bad.push_back(std::move(c));
        }
        std::atomic<int> ok{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t)
            workers.emplace_back([&] {
                for (int n = 0; n < 250; ++n)
                    if (roundTrip(port, "GET /status HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\n\r\n") == expected)
                        ++ok;
            });
        for (auto& w : workers)
            w.join();
        return ok.load();
    });
    frames.stop();

    EXPECT_EQ(answered, 1000);
    // How long the longest piece of the server's work held the main thread
    // is reported, not checked: on a busy machine under the sanitizers any
    // event can be stretched past a frame. The control benchmark times the
    // requests themselves.
    std::cout << "longest event " << app.longestEventMs << " ms " << app.longestWhat << '\n';
    // The timer also waits for the machine's other work (and, under the
    // sanitizers in a loaded virtual machine, the CPU time stretches too), so
    // a few hundred milliseconds are the machine's. The fault this guards
    // against is the loop waiting on a client: a silent or garbage connection
    // holds it for at least the quiet time.
    std::cout << "longest frame gap " << longestGap << " ms, " << longestCpuGap << " ms of it working\n";
    EXPECT_LT(longestGap, ControlServer::Options{}.quietMs) << "longest frame gap " << longestGap << " ms";
    RecordProperty("longestEventMicroseconds", static_cast<int>(app.longestEventMs * 1000));
    RecordProperty("longestFrameGapMs", static_cast<int>(longestGap));
    RecordProperty("longestFrameGapWorkingMs", static_cast<int>(longestCpuGap));
}

}  // namespace
