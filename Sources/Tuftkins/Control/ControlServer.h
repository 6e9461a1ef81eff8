#pragma once
// The loopback control server: listens on 127.0.0.1, reads one request per
// connection, checks and routes it (ControlWire), answers and closes. It runs
// in the main event loop, so the handler runs between frames.
//
// Every connection costs a descriptor, so none may be held for long: another
// user's connection is refused at once, a request must arrive whole within
// its deadline, an answered connection is dropped soon after, and no more
// than maxConnections are open at a time.

#include "Wire/ControlWire.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace PeerCheck {
class SocketDiag;
}
class QTcpServer;
class QTcpSocket;
class QTimer;

class ControlServer : public QObject {
public:
    static constexpr std::uint16_t defaultPort = 47920;

    struct Options {
        // A request without a Content-Length is routed once its sender has
        // been quiet this long; one whose declared body stops short is
        // refused (400) after the same quiet.
        int quietMs = 1000;
        // A request must have fully arrived this long after its connection
        // was accepted, however its bytes trickle in; past it the request is
        // refused (400), or closed without answer when nothing came at all.
        int deadlineMs = 5000;
        // An answered connection that the client keeps open is dropped after this.
        int lingerMs = 2000;
        // Open connections at most; a new one makes room by closing an old one.
        std::size_t maxConnections = 64;
        // Ask the kernel's socket diagnostics who owns the client socket;
        // off, or when they cannot be asked, read the socket tables instead.
        bool socketDiag = true;
        // Where the kernel's socket tables are read (net/tcp, net/tcp6).
        std::string procRoot = "/proc";
        // The user whose connections are answered; the process's own by default.
        std::optional<std::uint32_t> user;
        // A port that cannot be had (another program holds it) is asked for
        // again this often until it is ours.
        int retryMs = 3000;
        // The system log and standard error by default.
        std::function<void(const std::string&)> log;
    };

    using PageProducer = std::function<std::string()>;

    // Local pages by exact request path ("/chat"); filled before start().
    std::map<std::string, PageProducer> pages;
    // Called when listening fails at first or succeeds after failing.
    std::function<void()> onListeningChanged;

    explicit ControlServer(ControlWire::Handler handle, QObject* parent = nullptr);
    ControlServer(ControlWire::Handler handle, Options options, QObject* parent = nullptr);
    ~ControlServer() override;

    // Listens on 127.0.0.1:port (0: any free port). A port that cannot be
    // had is logged and asked for again every retryMs until it is ours: the
    // user's hooks must not go on talking to whoever holds it.
    void start(std::uint16_t port = defaultPort);
    bool isListening() const;
    std::uint16_t port() const;
    // The port start() was given while it cannot be had; none once listening.
    std::optional<std::uint16_t> portUnavailable() const;
    // Connections accepted and not yet closed (refused ones never count).
    std::size_t openConnections() const { return open_.size(); }
    // Reads and routes, now, every request that has already arrived: those
    // of connections taken earlier first, then those of every connection
    // still waiting in the kernel's queue, in the order they came. The event
    // loop takes them a few at a time between frames; a caller about to act
    // on something that may have been said already (a client found gone)
    // hears it first.
    void hearWaiting();

private:
    struct Connection;

    // One attempt to listen; false when the port cannot be had.
    bool listen();
    void queueAccept();
    void accept();
    // Takes connections from the listener while `more(taken so far)` holds
    // (asked before each new batch from the kernel's queue).
    void take(const std::function<bool(std::size_t taken)>& more);
    void refuse(QTcpSocket* socket);
    void admit(QTcpSocket* socket);
    void makeRoom();
    void received(const std::shared_ptr<Connection>& connection);
    void quietEnded(const std::shared_ptr<Connection>& connection);
    void deadlinePassed(const std::shared_ptr<Connection>& connection);
    void finish(const std::shared_ptr<Connection>& connection, std::string_view request);
    void answer(const std::shared_ptr<Connection>& connection, std::string_view bytes);
    // A connection that gets no answer may be reset rather than closed.
    enum class Close { orderly, reset };
    void drop(const std::shared_ptr<Connection>& connection, Close how = Close::orderly);

    ControlWire::Handler handle_;
    Options options_;
    QTcpServer* listener_ = nullptr;
    std::uint16_t wantedPort_ = 0;
    // Asks for the port again while another program holds it.
    QTimer* retry_ = nullptr;
    std::unique_ptr<PeerCheck::SocketDiag> diag_;
    // Open connections, oldest first.
    std::list<std::shared_ptr<Connection>> open_;
    bool acceptQueued_ = false;
};
