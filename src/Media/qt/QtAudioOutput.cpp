#include "Media/qt/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "Core/Console.h"
#include "Media/AudioOutputClock.h"
#include "Media/SharedStreamOutput.h"

namespace vantro {
namespace {

constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));
// What the sound server holds ahead of what is heard. Sound queued before a seek or a stroke
// plays out before the new sound, so this is also how long the picture waits after one.
constexpr double kDeviceBufferSeconds = 0.06;

int64_t monotonicNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The one stream to the device, shared by every output while any lives.
class QtAudioOutput::DeviceStream final : public AudioDeviceStream {
  public:
    static std::shared_ptr<DeviceStream> acquire(int sampleRate);
    DeviceStream(int sampleRate, const QAudioDevice& device, const QAudioFormat& format);
    ~DeviceStream();
    DeviceStream(const DeviceStream&) = delete;
    DeviceStream& operator=(const DeviceStream&) = delete;

    int sampleRate() const override { return sampleRate_; }
    void activate(std::shared_ptr<AudioStreamChannel> channel) override;
    void deactivate(const AudioStreamChannel* channel) override;
    int64_t heardNow() const override { return clock_.heardAt(monotonicNanos()); }
    // The sink cannot drop what it holds without stopping: that sound still plays, but no longer
    // counts.
    void discard(AudioStreamChannel& channel) override {
        const int64_t deviceHeard = heardNow();
        std::lock_guard map(channel.mapMutex);
        channel.dropQueued(deviceHeard);
    }

    // The device asks for `frames`; fills them all (silence where there is no sound). Audio
    // thread.
    void fill(float* out, int frames, int64_t deviceHeard);
    AudioOutputClock& clock() { return clock_; }
    bool wantsToPlay() const {
        std::lock_guard lock(activeMutex_);
        return active_ != nullptr;
    }

  private:
    class Worker;
    void syncLater();

    const int sampleRate_;
    AudioOutputClock clock_;
    int64_t written_ = 0;  // device frames handed over (audio thread)
    mutable std::mutex activeMutex_;
    std::shared_ptr<AudioStreamChannel> active_;
    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;
};

namespace {

// The device pulls from here on the audio thread. Unbuffered: every byte read is a byte the
// device was given, so the count of frames handed over is exact.
class SourceDevice final : public QIODevice {
  public:
    SourceDevice(QtAudioOutput::DeviceStream& stream, int sampleRate, QAudioSink** sink)
        : stream_(stream), sampleRate_(sampleRate), sink_(sink) {}

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        int frames = static_cast<int>(maxSize / kBytesPerFrame);
        if (frames <= 0)
            return 0;
        // The device's report: what the server has read from the stream minus its latency.
        const int64_t heard =
            *sink_ ? (*sink_)->processedUSecs() * static_cast<int64_t>(sampleRate_) / 1000000 : 0;
        stream_.fill(reinterpret_cast<float*>(data), frames, heard);
        return static_cast<qint64>(frames) * kBytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    qint64 bytesAvailable() const override { return 1 << 20; }
    bool isSequential() const override { return true; }

  private:
    QtAudioOutput::DeviceStream& stream_;
    const int sampleRate_;
    QAudioSink** sink_;
};

}  // namespace

// Lives on the audio thread and owns the sink there.
class QtAudioOutput::DeviceStream::Worker final : public QObject {
  public:
    Worker(DeviceStream& stream, QAudioDevice device, QAudioFormat format)
        : stream_(stream),
          device_(std::move(device)),
          format_(std::move(format)),
          source_(stream, format_.sampleRate(), &sink_) {}
    ~Worker() override { delete sink_; }

    // Opens the stream to the sound server ahead of the first play (that takes a while), and
    // leaves it suspended unless a channel is to be heard by then.
    void open() {
        if (sink_)
            return;
        sink_ = new QAudioSink(device_, format_);
        sink_->setBufferSize(static_cast<qsizetype>(format_.sampleRate() * kDeviceBufferSeconds) *
                             kBytesPerFrame);
        source_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink_->start(&source_);
        stream_.clock().setRunning(true, monotonicNanos());
        sync();
    }
    // Plays while some channel is to be heard, suspends otherwise; the latest state wins.
    void sync() {
        if (stream_.wantsToPlay()) {
            if (!sink_) {
                open();
                return;
            }
            if (sink_->state() == QAudio::SuspendedState)
                sink_->resume();
            else if (sink_->state() == QAudio::StoppedState)
                sink_->start(&source_);
            stream_.clock().setRunning(true, monotonicNanos());
        } else if (sink_ &&
                   (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState)) {
            sink_->suspend();
            stream_.clock().setRunning(false, monotonicNanos());
        }
    }
    void shutDown() {
        if (sink_)
            sink_->stop();
        delete sink_;
        sink_ = nullptr;
    }

  private:
    DeviceStream& stream_;
    const QAudioDevice device_;
    const QAudioFormat format_;
    QAudioSink* sink_ = nullptr;
    SourceDevice source_;
};

std::shared_ptr<QtAudioOutput::DeviceStream> QtAudioOutput::DeviceStream::acquire(int sampleRate) {
    static std::mutex mutex;
    static std::weak_ptr<DeviceStream> current;
    std::lock_guard lock(mutex);
    if (auto stream = current.lock())
        return stream->sampleRate() == sampleRate ? stream : nullptr;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        consoleLog("Audio output: the device does not take stereo float; playing without it");
        return nullptr;
    }
    auto stream = std::make_shared<DeviceStream>(sampleRate, device, format);
    current = stream;
    return stream;
}

QtAudioOutput::DeviceStream::DeviceStream(int sampleRate, const QAudioDevice& device,
                                          const QAudioFormat& format)
    : sampleRate_(sampleRate), clock_(sampleRate) {
    thread_ = new QThread;
    thread_->setObjectName("audio");  // Qt names the OS thread after the object
    worker_ = new Worker(*this, device, format);
    worker_->moveToThread(thread_);
    thread_->start();
    Worker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->open(); }, Qt::QueuedConnection);
}

QtAudioOutput::DeviceStream::~DeviceStream() {
    Worker* worker = worker_;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->shutDown();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

void QtAudioOutput::DeviceStream::syncLater() {
    Worker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->sync(); }, Qt::QueuedConnection);
}

void QtAudioOutput::DeviceStream::activate(std::shared_ptr<AudioStreamChannel> channel) {
    {
        std::lock_guard lock(activeMutex_);
        active_ = std::move(channel);
    }
    syncLater();
}

void QtAudioOutput::DeviceStream::deactivate(const AudioStreamChannel* channel) {
    {
        std::lock_guard lock(activeMutex_);
        if (active_.get() != channel)
            return;
        active_.reset();
    }
    syncLater();
}

void QtAudioOutput::DeviceStream::fill(float* out, int frames, int64_t deviceHeard) {
    clock_.report(deviceHeard, written_, monotonicNanos());
    std::shared_ptr<AudioStreamChannel> channel;
    {
        std::lock_guard lock(activeMutex_);
        channel = active_;
    }
    int got = 0;
    if (channel) {
        std::lock_guard pull(channel->pullMutex);
        if (channel->running && channel->source)
            got = std::clamp(channel->source(out, frames), 0, frames);
        if (got > 0) {
            std::lock_guard map(channel->mapMutex);
            channel->append(written_, got);
        }
        std::fill(out + got * 2, out + frames * 2, 0.0f);
        if (channel->listener)
            channel->listener();
    } else {
        std::fill(out, out + frames * 2, 0.0f);
    }
    written_ += frames;
}

std::shared_ptr<AudioOutput> QtAudioOutput::make(int sampleRate) {
    auto device = DeviceStream::acquire(sampleRate > 0 ? sampleRate : 48000);
    if (!device)
        return nullptr;
    return std::make_shared<SharedStreamOutput>(std::move(device));
}

void installQtAudioOutput() {
    setAudioOutputFactory([](int sampleRate) -> std::shared_ptr<AudioOutput> {
        return QtAudioOutput::make(sampleRate);
    });
}

}  // namespace vantro
