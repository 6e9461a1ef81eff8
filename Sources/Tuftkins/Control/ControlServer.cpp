#include "Control/ControlServer.h"

#include "Control/PeerCheck.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <memory>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

namespace {

void systemLog(const std::string& line) { syslog(LOG_ERR, "%s", line.c_str()); }

// What one connection has received and how far it got.
struct Exchange {
    std::string received;
    bool answered = false;
    // The go-ahead for the body has been sent.
    bool continued = false;
};

}  // namespace

ControlServer::ControlServer(ControlWire::Handler handle, QObject* parent)
    : ControlServer(std::move(handle), Options{}, parent)
{
}

ControlServer::ControlServer(ControlWire::Handler handle, Options options, QObject* parent)
    : QObject(parent), handle_(std::move(handle)), options_(std::move(options))
{
    if (!options_.log)
        options_.log = systemLog;
    if (!options_.user)
        options_.user = static_cast<std::uint32_t>(geteuid());
}

ControlServer::~ControlServer()
{
    // Close the open connections while the handlers they call still have
    // everything they use.
    delete listener_;
}

void ControlServer::start(std::uint16_t port)
{
    auto* listener = new QTcpServer(this);
    if (!listener->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        options_.log("Tuftkins control channel unavailable: " + listener->errorString().toStdString());
        delete listener;
        return;
    }
    // A burst of connections is taken in small batches, so the frame timer
    // gets its turn between them: the listener stops accepting once a batch
    // waits, and the batch is served on a later turn of the event loop.
    listener->setMaxPendingConnections(8);
    connect(listener, &QTcpServer::newConnection, this, [this] {
        if (acceptQueued_)
            return;
        acceptQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            acceptQueued_ = false;
            accept();
        }, Qt::QueuedConnection);
    });
    connect(listener, &QTcpServer::acceptError, this, [this, listener](QAbstractSocket::SocketError) {
        options_.log("Tuftkins control channel failed: " + listener->errorString().toStdString());
    });
    listener_ = listener;
}

bool ControlServer::isListening() const { return listener_ && listener_->isListening(); }

std::uint16_t ControlServer::port() const { return listener_ ? listener_->serverPort() : 0; }

void ControlServer::accept()
{
    // When the tables must be read, one read serves every connection waiting now.
    std::optional<PeerCheck::Owners> owners;
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        if (options_.socketDiag) {
            if (!diag_)
                diag_ = std::make_unique<PeerCheck::SocketDiag>();
            // The client's socket sees the connection from its own side.
            const auto diag = diag_->owner(htonl(socket->peerAddress().toIPv4Address()), socket->peerPort(),
                                           htonl(socket->localAddress().toIPv4Address()), socket->localPort());
            if (diag.kind != PeerCheck::DiagAnswer::Kind::unavailable) {
                serve(socket, diag.kind == PeerCheck::DiagAnswer::Kind::owner && diag.uid == *options_.user);
                continue;
            }
        }
        if (!owners)
            owners = PeerCheck::readOwners(options_.procRoot);
        const auto owner = owners->find({socket->peerPort(), socket->localPort()});
        serve(socket, owner != owners->end() && owner->second == *options_.user);
    }
}

void ControlServer::serve(QTcpSocket* socket, bool sameUser)
{
    ++open_;
    auto exchange = std::make_shared<Exchange>();
    auto* quiet = new QTimer(socket);
    quiet->setSingleShot(true);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);

    // Answers the request, or the bad-request answer for one past the limit.
    const auto finish = [this, socket, exchange, idle, sameUser](std::string_view request, bool tooLarge) {
        exchange->answered = true;
        idle->start(options_.idleMs);
        if (!sameUser) {
            answer(socket, ControlWire::reply(403, ControlWire::jsonType, ControlWire::wrongUserBody));
            return;
        }
        if (tooLarge) {
            answer(socket, ControlWire::reply(400, ControlWire::jsonType, ControlWire::badRequestBody));
            return;
        }
        // Text that is not UTF-8 gets no answer at all.
        if (!ControlWire::isValidUtf8(request)) {
            socket->abort();
            return;
        }
        const ControlWire::PageLookup lookup = [this](const std::string& path) -> std::optional<std::string> {
            const auto page = pages.find(path);
            if (page == pages.end() || !page->second)
                return std::nullopt;
            return page->second();
        };
        const auto routed = ControlWire::route(request, lookup, handle_);
        answer(socket, ControlWire::reply(routed.status, routed.contentType, routed.body));
    };

    connect(socket, &QTcpSocket::readyRead, socket, [socket, exchange, quiet, idle, finish] {
        const QByteArray bytes = socket->readAll();
        if (exchange->answered)
            return;  // whatever follows the request is drained and dropped
        idle->stop();
        exchange->received.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const auto framed = ControlWire::frame(exchange->received);
        switch (framed.state) {
        case ControlWire::Frame::State::complete:
            quiet->stop();
            finish(std::string_view(exchange->received).substr(0, framed.length), false);
            break;
        case ControlWire::Frame::State::tooLarge:
            quiet->stop();
            finish({}, true);
            break;
        case ControlWire::Frame::State::partial:
            if (!exchange->continued && ControlWire::expectsContinue(exchange->received)) {
                exchange->continued = true;
                socket->write(ControlWire::continueLine.data(),
                              static_cast<qint64>(ControlWire::continueLine.size()));
            }
            quiet->start();
            break;
        }
    });
    connect(quiet, &QTimer::timeout, socket, [exchange, finish] {
        if (!exchange->answered)
            finish(exchange->received, false);
    });
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --open_;
        socket->deleteLater();
    });
    quiet->setInterval(options_.quietMs);
    idle->start(options_.idleMs);
}

void ControlServer::answer(QTcpSocket* socket, std::string_view bytes)
{
    socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Close our side once the reply is out, but keep reading until the client
    // closes: closing with unread request bytes would reset the connection
    // and lose the reply.
    const auto halfClose = [socket] {
        if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, halfClose);
    socket->flush();
    halfClose();
}
