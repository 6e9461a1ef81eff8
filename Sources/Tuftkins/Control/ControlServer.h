#pragma once
// The loopback control server: listens on 127.0.0.1, reads one request per
// connection, checks and routes it (ControlWire), answers and closes. It runs
// in the main event loop, so the handler runs between frames.

#include "Control/ControlWire.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace PeerCheck {
class SocketDiag;
}
class QTcpServer;
class QTcpSocket;

class ControlServer : public QObject {
public:
    static constexpr std::uint16_t defaultPort = 47920;

    struct Options {
        // A request is routed once its sender has been quiet this long.
        int quietMs = 1000;
        // A connection that sends nothing for this long is closed; an answered
        // one that the client does not close is dropped after it too.
        int idleMs = 5000;
        // Ask the kernel's socket diagnostics who owns the client socket;
        // off, or when they cannot be asked, read the socket tables instead.
        bool socketDiag = true;
        // Where the kernel's socket tables are read (net/tcp, net/tcp6).
        std::string procRoot = "/proc";
        // The user whose connections are answered; the process's own by default.
        std::optional<std::uint32_t> user;
        // The system log; syslog by default.
        std::function<void(const std::string&)> log;
    };

    using PageProducer = std::function<std::string()>;

    // Local pages by exact request path ("/chat"); filled before start().
    std::map<std::string, PageProducer> pages;

    explicit ControlServer(ControlWire::Handler handle, QObject* parent = nullptr);
    ControlServer(ControlWire::Handler handle, Options options, QObject* parent = nullptr);
    ~ControlServer() override;

    // Listens on 127.0.0.1:port (0: any free port). A failure is logged and
    // leaves the server without a listener; nothing retries.
    void start(std::uint16_t port = defaultPort);
    bool isListening() const;
    std::uint16_t port() const;
    // Connections accepted and not yet closed.
    std::size_t openConnections() const { return open_; }

private:
    void accept();
    void serve(QTcpSocket* socket, bool sameUser);
    void answer(QTcpSocket* socket, std::string_view bytes);

    ControlWire::Handler handle_;
    Options options_;
    QTcpServer* listener_ = nullptr;
    std::unique_ptr<PeerCheck::SocketDiag> diag_;
    std::size_t open_ = 0;
    bool acceptQueued_ = false;
};
