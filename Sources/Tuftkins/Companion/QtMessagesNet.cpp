// The Messages API over Qt's network access: one POST per chat turn,
// answered on the main event loop, never blocking it.

#include "Companion/MessagesApi.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

class QtMessagesNet final : public MessagesNet {
public:
    void post(const MessagesApi::Request& r, Done done) override
    {
        QNetworkRequest request{QUrl(QString::fromStdString(r.url))};
        request.setTransferTimeout(static_cast<int>(MessagesApi::timeoutSeconds * 1000));
        for (const auto& [name, value] : r.headers)
            request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        // Made on first use: without a key the program never touches the network.
        if (!manager_)
            manager_ = std::make_unique<QNetworkAccessManager>();
        QNetworkReply* reply = manager_->post(request, QByteArray::fromStdString(r.body));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            reply->deleteLater();
            MessagesApi::Answer answer;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // An HTTP error status is an answer to read, not a transport failure.
            if (!status.isValid()) {
                answer.transportError = reply->errorString().toStdString();
            } else {
                answer.status = status.toInt();
                const QByteArray body = reply->readAll();
                if (!body.isEmpty())
                    answer.body = body.toStdString();
            }
            done(std::move(answer));
        });
    }

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace

std::unique_ptr<MessagesNet> makeQtMessagesNet()
{
    return std::make_unique<QtMessagesNet>();
}
