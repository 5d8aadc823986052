/*
 * Plays stereo float from a caller's source by letting a Qt sink pull it on a dedicated thread.
 * Resuming, pausing and flushing are posted to a worker on that thread and block until it has run
 * them, so they must not be called from the audio thread, where they would deadlock. Source,
 * listener and frame counters sit in a block shared by both sides under one mutex; the played
 * count is also atomic, so the clock can be read without waiting for a fill in progress.
 */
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
#include <cstring>
#include <vector>

#include "Core/Console.h"

namespace vantro {

struct QtAudioOutput::Shared {
    std::mutex mutex;
    Source source;
    ClockListener listener;
    std::atomic<int64_t> framesPlayed{0};
    int64_t framesCounted = 0;  // source frames handed to the device (audio thread)
};

namespace {

// One frame is two float samples, 8 bytes where a float takes 4.
constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));

// The device pulls from here on the audio thread.
class SourceDevice final : public QIODevice {
  public:
    // Takes the address of the worker's sink pointer, not the sink, because this device is
    // constructed while that pointer is still null.
    SourceDevice(std::shared_ptr<QtAudioOutput::Shared> shared, QAudioSink** sink)
        : shared_(std::move(shared)), sink_(sink) {}

  protected:
    // Fills the whole request: what the source can't supply becomes silence, so a short source
    // does not end playback. Only whole frames are returned, so a request of 20 bytes yields 2
    // frames, 16 bytes.
    qint64 readData(char* data, qint64 maxSize) override {
        int frames = static_cast<int>(maxSize / kBytesPerFrame);
        if (frames <= 0)
            return 0;
        auto* out = reinterpret_cast<float*>(data);
        QtAudioOutput::ClockListener listener;
        {
            // The source runs with the mutex held, so setSource waits for a fill in progress and
            // the old source is not called after it returns. A source that called setSource itself
            // would deadlock.
            std::lock_guard lock(shared_->mutex);
            int got = shared_->source ? shared_->source(out, frames) : 0;
            got = std::clamp(got, 0, frames);
            std::fill(out + got * 2, out + frames * 2, 0.0f);
            // What the device still holds has not been heard yet.
            int64_t queued = 0;
            if (*sink_)
                queued = ((*sink_)->bufferSize() - (*sink_)->bytesFree()) / kBytesPerFrame;
            // Frames handed over earlier less those still buffered: with 9600 counted and 4800
            // queued, 4800 have been heard. The new frames are added afterwards because the device
            // does not have them yet.
            int64_t heard = std::max<int64_t>(0, shared_->framesCounted - queued);
            shared_->framesCounted += got;
            // The clock only moves forward here, even when a later estimate comes out lower, as it
            // can when queued silence is subtracted from a count of source frames.
            if (heard > shared_->framesPlayed.load())
                shared_->framesPlayed.store(heard);
            listener = shared_->listener;
        }
        // Called from a copy after the lock is released, so the listener may take the mutex, for
        // instance through setSource.
        if (listener)
            listener();
        return static_cast<qint64>(frames) * kBytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    // A constant, so the sink sees data waiting however little the source has left.
    qint64 bytesAvailable() const override { return 1 << 20; }
    bool isSequential() const override { return true; }

  private:
    std::shared_ptr<QtAudioOutput::Shared> shared_;
    QAudioSink** sink_;
};

// Lives on the audio thread and owns the sink there.
class Worker final : public QObject {
  public:
    Worker(std::shared_ptr<QtAudioOutput::Shared> shared, int sampleRate)
        : shared_(std::move(shared)), sampleRate_(sampleRate), device_(shared_, &sink_) {}
    ~Worker() override { delete sink_; }

    // Continues a suspended sink, starts a stopped or new one, and leaves a running one alone.
    // After flush the sink is stopped, so this takes the start branch.
    void resume() {
        ensureSink();
        if (!sink_)
            return;
        if (sink_->state() == QAudio::SuspendedState)
            sink_->resume();
        else if (sink_->state() != QAudio::ActiveState && sink_->state() != QAudio::IdleState)
            sink_->start(&device_);
    }
    void pause() {
        if (sink_ && (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState))
            sink_->suspend();
    }
    void flush() {
        if (!sink_)
            return;
        sink_->stop();  // drops what the device holds
        std::lock_guard lock(shared_->mutex);
        // Frames dropped by the stop were never heard, so counting goes on from the played
        // position: with 9600 handed over and 4800 played, it restarts at 4800.
        shared_->framesCounted = shared_->framesPlayed.load();
    }
    void shutDown() {
        if (sink_)
            sink_->stop();
        delete sink_;
        // Cleared so that the destructor's delete does nothing after a shutdown.
        sink_ = nullptr;
    }

  private:
    // Creates the sink on first resume, and so on the audio thread. When the format is refused
    // sink_ stays null, which the callers check, and the next resume tries again.
    void ensureSink() {
        if (sink_)
            return;
        QAudioFormat format;
        format.setSampleRate(sampleRate_);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Float);
        QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || !device.isFormatSupported(format)) {
            consoleLog("Audio output: the device does not take stereo float; playing silent");
            return;
        }
        sink_ = new QAudioSink(device, format);
        // The size is in bytes: at 48000 Hz, 4800 frames of 8 bytes make 38400.
        sink_->setBufferSize(sampleRate_ / 10 * kBytesPerFrame);  // 0.1 s
        device_.open(QIODevice::ReadOnly);
    }

    // Must stay declared before device_, whose initializer copies it.
    std::shared_ptr<QtAudioOutput::Shared> shared_;
    int sampleRate_;
    QAudioSink* sink_ = nullptr;
    SourceDevice device_;
};

}  // namespace

std::shared_ptr<QtAudioOutput> QtAudioOutput::make(int sampleRate) {
    if (QMediaDevices::defaultAudioOutput().isNull())
        return nullptr;
    return std::make_shared<QtAudioOutput>(sampleRate);
}

// A rate of zero or less falls back to 48000. framesPlayed_ refers into the shared block, so
// shared_ has to be declared, and thus initialized, before it.
QtAudioOutput::QtAudioOutput(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      shared_(std::make_shared<Shared>()),
      framesPlayed_(shared_->framesPlayed) {
    thread_ = new QThread;
    thread_->setObjectName("audio");  // Qt names the OS thread after the object
    auto* worker = new Worker(shared_, sampleRate_);
    worker->moveToThread(thread_);
    worker_ = worker;
    thread_->start();
}

// The sink and worker are destroyed on their own thread while its event loop still runs; after
// quit() a blocking call would wait forever. The thread object is deleted only once wait() has
// seen it finish.
QtAudioOutput::~QtAudioOutput() {
    auto* worker = static_cast<Worker*>(worker_);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->shutDown(); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

void QtAudioOutput::setSource(Source source, ClockListener listener) {
    std::lock_guard lock(shared_->mutex);
    shared_->source = std::move(source);
    shared_->listener = std::move(listener);
}

void QtAudioOutput::resume() {
    auto* worker = static_cast<Worker*>(worker_);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->resume(); }, Qt::BlockingQueuedConnection);
}

void QtAudioOutput::pause() {
    auto* worker = static_cast<Worker*>(worker_);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->pause(); }, Qt::BlockingQueuedConnection);
}

void QtAudioOutput::flush() {
    auto* worker = static_cast<Worker*>(worker_);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->flush(); }, Qt::BlockingQueuedConnection);
}

void installQtAudioOutput() {
    setAudioOutputFactory([](int sampleRate) -> std::shared_ptr<AudioOutput> {
        return QtAudioOutput::make(sampleRate);
    });
}

}  // namespace vantro
