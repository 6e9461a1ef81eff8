#include "Control/ControlServer.h"

#include "Control/PeerCheck.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace {

// The session's log is often absent: a user who started the program from a
// terminal reads it there.
void systemLog(const std::string& line)
{
    syslog(LOG_ERR, "%s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Connections the kernel may hold, handshake done, until we accept them. When
// it is full, it drops the next handshakes and their clients try again only a
// second or more later: a crowd of connecting clients would stall a good one
// that long. With room for more than a crowd of slow clients can keep
// connecting at once, a good client only waits its turn in the queue.
constexpr int listenBacklog = 1024;

// Connections are taken from the listener in batches of this many. A turn of
// the event loop takes batches only while it has spent less than
// acceptBudgetNs on them (reading and answering the requests that came with
// them included), so the frame timer gets its turn between. A fixed batch per
// turn would not do: a crowd of slow clients that reconnect as fast as they
// are closed keeps a long queue in front of a good client, which would wait
// many frames for its turn.
constexpr std::size_t acceptBatch = 8;
constexpr qint64 acceptBudgetNs = 2'000'000;
// Taken per turn at most, however fast they come.
constexpr std::size_t acceptMost = 256;

}  // namespace

// One accepted connection and how far its request got.
struct ControlServer::Connection {
    QTcpSocket* socket = nullptr;
    // Restarted by every byte; ends a request that has no Content-Length.
    QTimer* quiet = nullptr;
    // Started at acceptance and never restarted.
    QTimer* deadline = nullptr;
    // Started once answered: how long the client may keep the connection.
    QTimer* linger = nullptr;
    std::string received;
    bool answered = false;
    // The go-ahead for the body has been sent.
    bool continued = false;
    // The whole reply is with the kernel and our side is shut: what is left
    // is only waiting for the client to close.
    bool replied = false;
    bool closed = false;
};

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
    options_.maxConnections = std::max<std::size_t>(options_.maxConnections, 1);
}

ControlServer::~ControlServer()
{
    // The listener owns the sockets and closes them as it goes; nothing they
    // signal on the way may reach the half-destroyed server.
    for (const auto& connection : open_)
        connection->closed = true;
    delete listener_;
}

void ControlServer::start(std::uint16_t port)
{
    wantedPort_ = port;
    if (listen())
        return;
    retry_ = new QTimer(this);
    retry_->setInterval(std::max(options_.retryMs, 1));
    connect(retry_, &QTimer::timeout, this, [this] {
        if (!listen())
            return;
        retry_->stop();
        options_.log("Tuftkins control channel listening on 127.0.0.1:" + std::to_string(this->port()));
        if (onListeningChanged)
            onListeningChanged();
    });
    retry_->start();
    if (onListeningChanged)
        onListeningChanged();
}

std::optional<std::uint16_t> ControlServer::portUnavailable() const
{
    if (isListening() || !retry_)
        return std::nullopt;
    return wantedPort_;
}

bool ControlServer::listen()
{
    auto* listener = new QTcpServer(this);
    listener->setListenBacklogSize(listenBacklog);
    if (!listener->listen(QHostAddress(QHostAddress::LocalHost), wantedPort_)) {
        // Said once, not at every attempt.
        if (!retry_)
            options_.log("Tuftkins control channel unavailable: " + listener->errorString().toStdString() +
                         " (127.0.0.1:" + std::to_string(wantedPort_) + "); trying again every " +
                         std::to_string((std::max(options_.retryMs, 1) + 999) / 1000) + " s");
        delete listener;
        return false;
    }
    // A burst of connections is taken in small batches, so the frame timer
    // gets its turn between them: the listener stops accepting once a batch
    // waits, and the batch is served on a later turn of the event loop.
    listener->setMaxPendingConnections(static_cast<int>(acceptBatch));
    connect(listener, &QTcpServer::newConnection, this, [this] { queueAccept(); });
    connect(listener, &QTcpServer::acceptError, this, [this, listener](QAbstractSocket::SocketError) {
        options_.log("Tuftkins control channel failed: " + listener->errorString().toStdString());
    });
    listener_ = listener;
    return true;
}

bool ControlServer::isListening() const { return listener_ && listener_->isListening(); }

std::uint16_t ControlServer::port() const { return listener_ ? listener_->serverPort() : 0; }

void ControlServer::queueAccept()
{
    if (acceptQueued_)
        return;
    acceptQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        acceptQueued_ = false;
        accept();
    }, Qt::QueuedConnection);
}

void ControlServer::accept()
{
    QElapsedTimer spent;
    spent.start();
    take([&spent](std::size_t taken) { return taken < acceptMost && spent.nsecsElapsed() < acceptBudgetNs; });
}

void ControlServer::hearWaiting()
{
    if (!listener_)
        return;
    // The connections taken already came first: bytes the kernel holds for
    // them are read now instead of on a later turn of the event loop.
    const std::vector<std::shared_ptr<Connection>> taken(open_.begin(), open_.end());
    for (const auto& connection : taken) {
        char next = 0;
        if (!connection->closed && !connection->answered &&
            ::recv(static_cast<int>(connection->socket->socketDescriptor()), &next, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
            connection->socket->waitForReadyRead(0);
    }
    // Then every connection in the kernel's queue, in the order they came;
    // the queue holds no more than its backlog and a batch.
    take([](std::size_t count) { return count < static_cast<std::size_t>(listenBacklog) + acceptBatch; });
}

void ControlServer::take(const std::function<bool(std::size_t taken)>& more)
{
    std::size_t taken = 0;
    // When the tables must be read, one read serves every connection waiting now.
    std::optional<PeerCheck::Owners> owners;
    for (;;) {
        // A batch the listener has made is taken whole: its sockets already
        // hold descriptors, and may already have read their requests.
        QTcpSocket* socket = listener_->nextPendingConnection();
        if (!socket) {
            // Another batch from the kernel's queue while `more` allows; the
            // rest waits for the next turn.
            if (!more(taken) || !listener_->waitForNewConnection(0))
                return;
            owners.reset();
            continue;
        }
        ++taken;
        if (options_.socketDiag) {
            if (!diag_)
                diag_ = std::make_unique<PeerCheck::SocketDiag>();
            // The client's socket sees the connection from its own side.
            const auto diag = diag_->owner(htonl(socket->peerAddress().toIPv4Address()), socket->peerPort(),
                                           htonl(socket->localAddress().toIPv4Address()), socket->localPort());
            if (diag.kind != PeerCheck::DiagAnswer::Kind::unavailable) {
                if (diag.kind == PeerCheck::DiagAnswer::Kind::owner && diag.uid == *options_.user)
                    admit(socket);
                else
                    refuse(socket);
                continue;
            }
        }
        if (!owners)
            owners = PeerCheck::readOwners(options_.procRoot);
        // The client's row, by all four of its ends: both ports alone may
        // name our own side of a connection from a client that bound our port.
        const auto owner = owners->owner(PeerCheck::ipv4Endpoints(
            htonl(socket->peerAddress().toIPv4Address()), socket->peerPort(),
            htonl(socket->localAddress().toIPv4Address()), socket->localPort()));
        if (owner && *owner == *options_.user)
            admit(socket);
        else
            refuse(socket);
    }
}

void ControlServer::refuse(QTcpSocket* socket)
{
    // Another user's connection gets its answer before anything it sends is
    // read and is closed at once: it never holds a descriptor past this turn
    // and never counts against the open connections.
    const std::string bytes = ControlWire::reply(403, ControlWire::jsonType, ControlWire::wrongUserBody);
    const int fd = static_cast<int>(socket->socketDescriptor());
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    socket->abort();
    socket->deleteLater();
}

void ControlServer::admit(QTcpSocket* socket)
{
    makeRoom();
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->quiet = new QTimer(socket);
    connection->quiet->setSingleShot(true);
    connection->quiet->setInterval(options_.quietMs);
    connection->deadline = new QTimer(socket);
    connection->deadline->setSingleShot(true);
    connection->deadline->setTimerType(Qt::PreciseTimer);
    connection->linger = new QTimer(socket);
    connection->linger->setSingleShot(true);

    connect(socket, &QTcpSocket::readyRead, this, [this, connection] { received(connection); });
    connect(connection->quiet, &QTimer::timeout, this, [this, connection] { quietEnded(connection); });
    connect(connection->deadline, &QTimer::timeout, this, [this, connection] { deadlinePassed(connection); });
    connect(connection->linger, &QTimer::timeout, this, [this, connection] { drop(connection); });
    connect(socket, &QTcpSocket::disconnected, this, [this, connection] { drop(connection); });

    open_.push_back(connection);
    connection->deadline->start(options_.deadlineMs);

    // A request has usually come along with its connection: read it now, so
    // that the connections accepted after it cannot push it out unread. The
    // socket may have read it already while it waited to be taken.
    char next = 0;
    if (socket->bytesAvailable() > 0)
        received(connection);
    else if (::recv(static_cast<int>(socket->socketDescriptor()), &next, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
        socket->waitForReadyRead(0);
}

void ControlServer::makeRoom()
{
    // A new connection always gets in: refusing newcomers would let a few
    // dozen slow clients lock everyone else out. The one that goes is, first,
    // an answered connection that only waits for its client to close (its
    // reply is out, so closing it costs nothing); else the oldest unfinished
    // one. A well-formed request comes whole within a moment of connecting,
    // and is read as its connection is accepted (or on the next turn of the
    // event loop), so it is answered before newer connections can push it
    // out; the connection still unfinished after the longest time is the one
    // most likely trickling its bytes, and the nearest to its deadline anyway.
    while (open_.size() >= options_.maxConnections) {
        std::shared_ptr<Connection> replied, unfinished;
        for (const auto& c : open_) {
            if (c->replied) {
                replied = c;
                break;
            }
            if (!unfinished && !c->answered)
                unfinished = c;
        }
        if (replied)
            drop(replied);
        else if (unfinished)
            drop(unfinished, Close::reset);
        else
            drop(open_.front());
    }
}

void ControlServer::received(const std::shared_ptr<Connection>& connection)
{
    if (connection->closed)
        return;
    const QByteArray bytes = connection->socket->readAll();
    if (connection->answered)
        return;  // whatever follows the request is drained and dropped
    connection->received.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const auto framed = ControlWire::frame(connection->received);
    switch (framed.state) {
    case ControlWire::Frame::State::complete:
        finish(connection, std::string_view(connection->received).substr(0, framed.length));
        break;
    case ControlWire::Frame::State::tooLarge:
    case ControlWire::Frame::State::malformed:
        answer(connection, ControlWire::reply(400, ControlWire::jsonType, ControlWire::badRequestBody));
        break;
    case ControlWire::Frame::State::awaitingBody:
        if (!connection->continued && ControlWire::expectsContinue(connection->received)) {
            connection->continued = true;
            connection->socket->write(ControlWire::continueLine.data(),
                                      static_cast<qint64>(ControlWire::continueLine.size()));
        }
        [[fallthrough]];
    case ControlWire::Frame::State::partial:
        // Only the quiet is restarted: the deadline stands whatever comes.
        connection->quiet->start();
        break;
    }
}

void ControlServer::quietEnded(const std::shared_ptr<Connection>& connection)
{
    if (connection->closed || connection->answered)
        return;
    // A sender that named its body's length and stopped short has sent a
    // broken request: what came of it must not act.
    if (ControlWire::frame(connection->received).state == ControlWire::Frame::State::awaitingBody) {
        answer(connection, ControlWire::reply(400, ControlWire::jsonType, ControlWire::badRequestBody));
        return;
    }
    finish(connection, connection->received);
}

void ControlServer::deadlinePassed(const std::shared_ptr<Connection>& connection)
{
    if (connection->closed || connection->answered)
        return;
    if (connection->received.empty()) {
        drop(connection, Close::reset);  // nothing was asked, so nothing is answered
        return;
    }
    answer(connection, ControlWire::reply(400, ControlWire::jsonType, ControlWire::badRequestBody));
}

void ControlServer::finish(const std::shared_ptr<Connection>& connection, std::string_view request)
{
    // Text that is not UTF-8 gets no answer at all.
    if (!ControlWire::isValidUtf8(request)) {
        drop(connection);
        return;
    }
    // Answered before the handler runs: a handler that turns the event loop
    // must not see this connection's later bytes change the request it reads.
    connection->answered = true;
    connection->quiet->stop();
    connection->deadline->stop();
    const ControlWire::PageLookup lookup = [this](const std::string& path) -> std::optional<std::string> {
        const auto page = pages.find(path);
        if (page == pages.end() || !page->second)
            return std::nullopt;
        return page->second();
    };
    const auto routed = ControlWire::route(request, lookup, handle_);
    if (connection->closed)
        return;
    answer(connection, ControlWire::reply(routed.status, routed.contentType, routed.body));
}

void ControlServer::answer(const std::shared_ptr<Connection>& connection, std::string_view bytes)
{
    connection->answered = true;
    connection->quiet->stop();
    connection->deadline->stop();
    connection->linger->start(options_.lingerMs);
    QTcpSocket* socket = connection->socket;
    socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Close our side once the reply is out, but keep reading until the client
    // closes (or lingers too long): closing with unread request bytes would
    // reset the connection and lose the reply.
    const auto halfClose = [connection] {
        QTcpSocket* s = connection->socket;
        if (connection->closed || connection->replied || s->bytesToWrite() != 0 ||
            s->state() != QAbstractSocket::ConnectedState)
            return;
        ::shutdown(static_cast<int>(s->socketDescriptor()), SHUT_WR);
        connection->replied = true;
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, halfClose);
    socket->flush();
    halfClose();
}

void ControlServer::drop(const std::shared_ptr<Connection>& connection, Close how)
{
    if (connection->closed)
        return;
    // The caller's reference may be the list's own element, gone once removed.
    const std::shared_ptr<Connection> kept = connection;
    kept->closed = true;
    open_.remove(kept);
    kept->quiet->stop();
    kept->deadline->stop();
    kept->linger->stop();
    QTcpSocket* socket = kept->socket;
    if (how == Close::reset) {
        // Closed with a reset, the socket is gone at once: no closing
        // handshake and no time-wait entry left behind for each of a crowd.
        const linger now{1, 0};
        ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    socket->deleteLater();
}
