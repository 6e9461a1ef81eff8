// The weather service's network on Qt: GET requests answered on the main
// event loop, and the repeating refresh as a QTimer.

#include "Sensing/WeatherService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

class QtWeatherNet final : public WeatherNet {
public:
    void get(const std::string& url, Done done) override
    {
        QNetworkRequest request{QUrl(QString::fromStdString(url))};
        request.setTransferTimeout(30000);
        // Made on first use: without a chosen town the program never touches the network.
        if (!manager_)
            manager_ = std::make_unique<QNetworkAccessManager>();
        QNetworkReply* reply = manager_->get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError && reply->bytesAvailable() == 0) {
                done(std::nullopt, reply->errorString().toStdString());
                return;
            }
            done(reply->readAll().toStdString(), {});
        });
    }

    void repeat(double seconds, std::function<void()> fire) override
    {
        timer_.stop();
        QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
        if (seconds <= 0 || !fire)
            return;
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(fire));
        timer_.start(static_cast<int>(seconds * 1000));
    }

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    QTimer timer_;
};

}  // namespace

std::unique_ptr<WeatherNet> makeQtWeatherNet()
{
    return std::make_unique<QtWeatherNet>();
}
