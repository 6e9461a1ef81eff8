#include "Sound/QtSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

// The samples waiting to play, read by the sink from its own pace. An empty
// queue reads as nothing, so the sink idles until the next cue.
class CueQueue final : public QIODevice {
public:
    void push(std::vector<float> samples)
    {
        queued_.insert(queued_.end(), samples.begin(), samples.end());
        Q_EMIT readyRead();
    }
    void clear() { queued_.clear(); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return static_cast<qint64>(queued_.size() * sizeof(float)) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const std::size_t count = std::min(queued_.size(), static_cast<std::size_t>(maxSize) / sizeof(float));
        for (std::size_t i = 0; i < count; ++i) {
            const float sample = queued_[i];
            std::memcpy(data + i * sizeof(float), &sample, sizeof(float));
        }
        queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(count));
        return static_cast<qint64>(count * sizeof(float));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::deque<float> queued_;
};

class QtSoundOutput final : public SoundOutput {
public:
    ~QtSoundOutput() override { stop(); }

    bool start(double sampleRate) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(static_cast<int>(sampleRate));
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format))
            return false;
        sink_ = std::make_unique<QAudioSink>(device, format);
        // The cues are chimes in the background, well under the user's own sounds.
        sink_->setVolume(0.22);
        queue_ = std::make_unique<CueQueue>();
        queue_->open(QIODevice::ReadOnly);
        sink_->start(queue_.get());
        if (sink_->error() != QAudio::NoError) {
            stop();
            return false;
        }
        return true;
    }

    void enqueue(std::vector<float> samples) override
    {
        if (queue_)
            queue_->push(std::move(samples));
    }

    void stop() override
    {
        if (sink_)
            sink_->stop();
        sink_.reset();
        queue_.reset();
    }

private:
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<CueQueue> queue_;
};

}  // namespace

std::unique_ptr<SoundOutput> makeQtSoundOutput()
{
    return std::make_unique<QtSoundOutput>();
}
