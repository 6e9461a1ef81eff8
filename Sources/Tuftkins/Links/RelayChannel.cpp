#include "Links/RelayChannel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::function<void()> eventLoopAfter(double seconds, std::function<void()> action)
{
    // The waits between attempts and the hello beat are fixed lengths: a
    // coarse timer would let an 8 s wait run to 8.4 s. A wait nobody
    // cancelled goes with the application.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(static_cast<int>(std::max(0.0, seconds) * 1000));
    QPointer<QTimer> guard(timer);
    return [guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
}

}  // namespace

struct RelayChannel::Impl {
    std::string base;
    Timing timing;
    bool usable = false;
    // Notes sent whose answer has not come.
    std::size_t publishing = 0;
    QNetworkAccessManager network;
};

bool RelayChannel::acceptableBase(const std::string& base)
{
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    if (url.scheme() == "https")
        return true;
    return url.scheme() == "http" && isLoopbackHost(url.host());
}

bool RelayChannel::acceptableTopic(const std::string& topic)
{
    return !topic.empty() && std::all_of(topic.begin(), topic.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

RelayChannel::RelayChannel(std::string base) : RelayChannel(std::move(base), Timing{}) {}

RelayChannel::RelayChannel(std::string base, Timing timing) : impl_(std::make_unique<Impl>())
{
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    impl_->usable = acceptableBase(base);
    impl_->base = std::move(base);
    impl_->timing = std::move(timing);
    if (!impl_->timing.after)
        impl_->timing.after = eventLoopAfter;
}

RelayChannel::~RelayChannel() = default;

std::function<std::function<void()>(double, std::function<void()>)> RelayChannel::eventLoopTimer()
{
    return eventLoopAfter;
}

bool RelayChannel::usable() const { return impl_->usable; }

std::string RelayChannel::host() const { return QUrl(QString::fromStdString(impl_->base)).host().toStdString(); }

namespace {

// One subscription: attempts one after the other, each a streamed GET.
class Subscription final : public RelayChannel::Task {
public:
    Subscription(QNetworkAccessManager& network, std::string address, RelayChannel::Timing timing,
                 RelayChannel::Handlers handlers)
        : network_(network), address_(std::move(address)), timing_(std::move(timing)), handlers_(std::move(handlers))
    {
    }

    ~Subscription() override
    {
        cancelled_ = true;
        if (cancelWait_)
            cancelWait_();
        drop();
    }

    void attempt()
    {
        if (cancelled_)
            return;
        // The since text may be a relay's message id: it goes in escaped.
        const QUrl url(QString::fromStdString(address_) +
                       QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(handlers_.since()))));
        if (!url.isValid())
            return;  // no address, no retry
        QNetworkRequest request(url);
        request.setTransferTimeout(timing_.idleTimeoutMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        opened_ = false;
        refused_ = false;
        std::string().swap(buffer_);
        reply_ = network_.get(request);
        // What the network layer holds back for us is bounded too.
        reply_->setReadBufferSize(static_cast<qint64>(RelayChannel::maxLineBytes));
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { read(); });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { finished(); });
    }

private:
    bool answeredOK()
    {
        if (opened_)
            return true;
        if (refused_)
            return false;
        const auto status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        if (status.toInt() != 200) {
            refused_ = true;  // the body of a refusal is not read
            return false;
        }
        opened_ = true;
        handlers_.onOpen();
        return !cancelled_ && reply_;
    }

    void read()
    {
        if (!reply_ || !answeredOK())
            return;
        while (reply_->bytesAvailable() > 0) {
            buffer_ += reply_->read(static_cast<qint64>(RelayChannel::maxLineBytes)).toStdString();
            std::size_t start = 0;
            for (auto end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n', start)) {
                if (end - start > RelayChannel::maxLineBytes)
                    return abandon();
                std::string line = buffer_.substr(start, end - start);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                start = end + 1;
                handlers_.onLine(line);
                if (cancelled_ || !reply_)
                    return;
            }
            buffer_.erase(0, start);
            if (buffer_.size() > RelayChannel::maxLineBytes)
                return abandon();
        }
    }

    // A line too long to be a note: the attempt ends as a failed one, and
    // what it sent is let go at once.
    void abandon()
    {
        std::string().swap(buffer_);
        drop();
        handlers_.onClose();
        if (cancelled_)
            return;
        retryAfter(backoff_);
    }

    void retryAfter(double delay)
    {
        backoff_ = std::min(2 * delay, 60.0);
        cancelWait_ = timing_.after(delay * timing_.delayScale, [this] {
            cancelWait_ = nullptr;
            attempt();
        });
    }

    void finished()
    {
        if (!reply_)
            return;
        if (!opened_ && !refused_)
            answeredOK();
        if (opened_)
            read();
        if (cancelled_ || !reply_)
            return;
        const bool connected = opened_;
        drop();
        const double delay = connected ? 2 : backoff_;
        handlers_.onClose();
        if (cancelled_)
            return;
        retryAfter(delay);
    }

    void drop()
    {
        if (!reply_)
            return;
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    }

    QNetworkAccessManager& network_;
    std::string address_;
    RelayChannel::Timing timing_;
    RelayChannel::Handlers handlers_;
    QNetworkReply* reply_ = nullptr;
    std::string buffer_;
    double backoff_ = 2;
    bool opened_ = false;
    bool refused_ = false;
    bool cancelled_ = false;
    std::function<void()> cancelWait_;
};

}  // namespace

std::unique_ptr<RelayChannel::Task> RelayChannel::subscribe(const std::string& topic, Handlers handlers)
{
    if (!impl_->usable || !acceptableTopic(topic))
        return nullptr;
    auto task = std::make_unique<Subscription>(impl_->network, impl_->base + "/" + topic + "/json?since=",
                                               impl_->timing, std::move(handlers));
    task->attempt();
    return task;
}

void RelayChannel::publish(const std::string& topic, const std::string& body)
{
    if (!impl_->usable || !acceptableTopic(topic))
        return;
    QNetworkRequest request(QUrl(QString::fromStdString(impl_->base + "/" + topic)));
    request.setTransferTimeout(60000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    QNetworkReply* reply = impl_->network.post(request, QByteArray::fromStdString(body));
    ++impl_->publishing;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, impl = impl_.get()] {
        --impl->publishing;
        reply->deleteLater();
    });
}

void RelayChannel::flush(int maxMs)
{
    if (impl_->publishing == 0)
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, this] {
        if (impl_->publishing == 0)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    loop.exec();
}
