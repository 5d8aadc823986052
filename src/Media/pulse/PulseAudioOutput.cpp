#include "Media/pulse/PulseAudioOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Core/Console.h"
#include "Media/SharedStreamOutput.h"

namespace vantro {
namespace {

constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));
// The sound the stream and the sink hold ahead of what is heard. The server keeps it when it
// can; PULSE_LATENCY_MSEC overrides it (the clock follows whatever the server chose).
constexpr pa_usec_t kTargetLatencyUsec = 40000;
// The server asks for more sound in pieces of at least this.
constexpr pa_usec_t kRequestUsec = 10000;
// When the source has less than the server asks for, it is asked again this much later. The
// server plays what it holds meanwhile, and waits (its clock standing) when that runs out.
constexpr pa_usec_t kRetryUsec = 4000;
// The server's timing is asked for this often while playing (left to itself, libpulse asks ever
// more rarely, up to every 1.5 s); in between the heard position runs on monotonic time.
constexpr int64_t kTimingEveryNanos = 20'000'000;
// How long opening may take before the server counts as not answering.
constexpr auto kConnectTimeout = std::chrono::seconds(2);

int64_t monotonicNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void unref(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

}  // namespace

// The one playback stream, shared by every output while any lives. Its state is guarded by the
// threaded main loop's lock, which the loop's thread holds while it runs a callback.
class PulseAudioOutput::DeviceStream final : public AudioDeviceStream {
  public:
    static std::shared_ptr<DeviceStream> acquire(int sampleRate);
    explicit DeviceStream(int sampleRate) : sampleRate_(sampleRate) {}
    ~DeviceStream() override;
    DeviceStream(const DeviceStream&) = delete;
    DeviceStream& operator=(const DeviceStream&) = delete;

    // Connects to the server and opens the stream (corked); false when either fails.
    bool open();

    int sampleRate() const override { return sampleRate_; }
    void activate(std::shared_ptr<AudioStreamChannel> channel) override;
    void deactivate(const AudioStreamChannel* channel) override;
    int64_t heardNow() const override;
    void discard(AudioStreamChannel& channel) override;

  private:
    class Lock {
      public:
        explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) {
            pa_threaded_mainloop_lock(loop_);
        }
        ~Lock() { pa_threaded_mainloop_unlock(loop_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        pa_threaded_mainloop* loop_;
    };

    // Everything below runs with the loop's lock held.
    bool waitUntilReady(const std::function<bool(bool& failed)>& ready);
    // Hands the server as much of the heard channel's sound as it asks for.
    void write();
    // Drops what the stream holds; writing waits until the server says where it goes on.
    void flushStream();
    void writeSoon();
    void askTiming();
    // A new heard position (none: where it runs to now), running or standing from here.
    void setHeard(std::optional<double> frames, bool running);

    static void onWriteRequest(pa_stream*, size_t, void* self);
    static void onTiming(pa_stream*, void* self);
    static void onFlushed(pa_stream*, int success, void* self);
    static void onWriteIndex(pa_stream*, int success, void* self);
    static void onRetry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void onWake(pa_mainloop_api*, pa_defer_event*, void* self);

    const int sampleRate_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    pa_defer_event* wake_ = nullptr;
    int64_t written_ = 0;  // the stream's write position, in frames
    int64_t lastTimingAsk_ = 0;
    bool indexKnown_ = true;  // false from a flush until the server gives the write position
    std::shared_ptr<AudioStreamChannel> active_;
    std::weak_ptr<AudioStreamChannel> queued_;  // the channel whose sound the stream holds

    // The heard position: `heardBase_` frames at `heardBaseTime_`, running on monotonic time
    // while the server says the stream plays. Its own lock, so that the clock never waits for the
    // loop.
    mutable std::mutex heardMutex_;
    double heardBase_ = 0;
    int64_t heardBaseTime_ = 0;
    bool heardRunning_ = false;
    mutable int64_t lastHeard_ = 0;
};

std::shared_ptr<PulseAudioOutput::DeviceStream> PulseAudioOutput::DeviceStream::acquire(
    int sampleRate) {
    static std::mutex mutex;
    static std::weak_ptr<DeviceStream> current;
    // A server that took too long once is not waited for again.
    static bool unanswered = false;
    std::lock_guard lock(mutex);
    if (auto stream = current.lock())
        return stream->sampleRate() == sampleRate ? stream : nullptr;
    if (unanswered)
        return nullptr;
    auto stream = std::make_shared<DeviceStream>(sampleRate);
    const auto started = std::chrono::steady_clock::now();
    if (!stream->open()) {
        unanswered = std::chrono::steady_clock::now() - started >= kConnectTimeout;
        return nullptr;
    }
    current = stream;
    return stream;
}

bool PulseAudioOutput::DeviceStream::waitUntilReady(
    const std::function<bool(bool& failed)>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    bool failed = false;
    while (!ready(failed)) {
        if (failed || std::chrono::steady_clock::now() > deadline)
            return false;
        pa_threaded_mainloop_unlock(loop_);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pa_threaded_mainloop_lock(loop_);
    }
    return true;
}

bool PulseAudioOutput::DeviceStream::open() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return false;
    pa_threaded_mainloop_set_name(loop_, "audio");
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    context_ = pa_context_new(api, "Vantro");
    // No server is started for us: without one the next output is tried.
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0)
        return false;
    Lock lock(loop_);
    if (!waitUntilReady([this](bool& failed) {
            const pa_context_state_t state = pa_context_get_state(context_);
            failed = !PA_CONTEXT_IS_GOOD(state);
            return state == PA_CONTEXT_READY;
        }))
        return false;

    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(sampleRate_), 2};
    stream_ = pa_stream_new(context_, "Preview", &format, nullptr);
    if (!stream_)
        return false;
    pa_stream_set_write_callback(stream_, &DeviceStream::onWriteRequest, this);
    pa_stream_set_latency_update_callback(stream_, &DeviceStream::onTiming, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatencyUsec, &format));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRequestUsec, &format));
    attr.fragsize = static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
        return false;
    if (!waitUntilReady([this](bool& failed) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            failed = !PA_STREAM_IS_GOOD(state);
            return state == PA_STREAM_READY;
        }))
        return false;
    retry_ = api->time_new(api, nullptr, &DeviceStream::onRetry, this);
    wake_ = api->defer_new(api, &DeviceStream::onWake, this);
    api->defer_enable(wake_, 0);
    if (const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream_))
        consoleLog("Audio output: PulseAudio stream, " +
                   std::to_string(pa_bytes_to_usec(got->tlength, &format) / 1000) + " ms buffer");
    return true;
}

PulseAudioOutput::DeviceStream::~DeviceStream() {
    if (!loop_)
        return;
    {
        Lock lock(loop_);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        if (retry_)
            api->time_free(retry_);
        if (wake_)
            api->defer_free(wake_);
        if (stream_) {
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;  // a callback still due finds nothing to do
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseAudioOutput::DeviceStream::activate(std::shared_ptr<AudioStreamChannel> channel) {
    Lock lock(loop_);
    auto queued = queued_.lock();
    if (queued && queued != channel) {
        // Another output's sound is not to be heard after this one's.
        {
            std::lock_guard map(queued->mapMutex);
            queued->dropQueued(heardNow());
        }
        flushStream();
    }
    queued_ = channel;
    active_ = std::move(channel);
    writeSoon();
    unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
    askTiming();  // the clock runs once the server says the stream plays
}

void PulseAudioOutput::DeviceStream::deactivate(const AudioStreamChannel* channel) {
    Lock lock(loop_);
    if (active_.get() != channel)
        return;
    active_.reset();
    unref(pa_stream_cork(stream_, 1, nullptr, nullptr));
    setHeard(std::nullopt, false);
    askTiming();
}

void PulseAudioOutput::DeviceStream::discard(AudioStreamChannel& channel) {
    Lock lock(loop_);
    {
        std::lock_guard map(channel.mapMutex);
        channel.dropQueued(heardNow());
    }
    if (queued_.lock().get() == &channel)
        flushStream();
}

void PulseAudioOutput::DeviceStream::flushStream() {
    // What the sink has taken already still plays; what the stream holds goes.
    unref(pa_stream_flush(stream_, &DeviceStream::onFlushed, this));
    indexKnown_ = false;
}

void PulseAudioOutput::DeviceStream::writeSoon() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    api->defer_enable(wake_, 1);
}

int64_t PulseAudioOutput::DeviceStream::heardNow() const {
    std::lock_guard lock(heardMutex_);
    double heard = heardBase_;
    if (heardRunning_)
        heard += static_cast<double>(std::max<int64_t>(0, monotonicNanos() - heardBaseTime_)) *
                 1e-9 * sampleRate_;
    lastHeard_ = std::max(lastHeard_, static_cast<int64_t>(heard));
    return lastHeard_;
}

void PulseAudioOutput::DeviceStream::setHeard(std::optional<double> frames, bool running) {
    std::lock_guard lock(heardMutex_);
    const int64_t now = monotonicNanos();
    if (frames) {
        heardBase_ = *frames;
    } else if (heardRunning_) {
        heardBase_ +=
            static_cast<double>(std::max<int64_t>(0, now - heardBaseTime_)) * 1e-9 * sampleRate_;
    }
    heardBaseTime_ = now;
    heardRunning_ = running;
}

void PulseAudioOutput::DeviceStream::askTiming() {
    lastTimingAsk_ = monotonicNanos();
    unref(pa_stream_update_timing_info(stream_, nullptr, nullptr));
}

void PulseAudioOutput::DeviceStream::write() {
    if (!stream_ || !indexKnown_ || !active_)
        return;
    if (monotonicNanos() - lastTimingAsk_ > kTimingEveryNanos)
        askTiming();
    size_t bytes = pa_stream_writable_size(stream_);
    if (bytes == static_cast<size_t>(-1) || bytes < static_cast<size_t>(kBytesPerFrame))
        return;
    void* data = nullptr;
    if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || !data)
        return;
    const int frames = static_cast<int>(bytes / kBytesPerFrame);
    AudioStreamChannel& channel = *active_;
    int got = 0;
    bool running = false;
    {
        std::lock_guard pull(channel.pullMutex);
        running = channel.running;
        if (running && channel.source)
            got = std::clamp(channel.source(static_cast<float*>(data), frames), 0, frames);
        if (got > 0) {
            std::lock_guard map(channel.mapMutex);
            channel.append(written_, got);
        }
        if (channel.listener)
            channel.listener();
    }
    if (got > 0) {
        pa_stream_write(stream_, data, static_cast<size_t>(got) * kBytesPerFrame, nullptr, 0,
                        PA_SEEK_RELATIVE);
        written_ += got;
    } else {
        pa_stream_cancel_write(stream_);
    }
    // No silence is padded in: what the source cannot give yet is asked for again shortly.
    if (got < frames && running)
        pa_context_rttime_restart(context_, retry_, pa_rtclock_now() + kRetryUsec);
}

void PulseAudioOutput::DeviceStream::onWriteRequest(pa_stream*, size_t, void* self) {
    static_cast<DeviceStream*>(self)->write();
}

void PulseAudioOutput::DeviceStream::onTiming(pa_stream*, void* self) {
    auto* device = static_cast<DeviceStream*>(self);
    if (!device->stream_)
        return;
    const pa_timing_info* timing = pa_stream_get_timing_info(device->stream_);
    if (!timing || timing->read_index_corrupt)
        return;
    // What the sink has read, less what it holds still, plus what played while the report
    // travelled. libpulse's own interpolation is not used: it goes wrong while the sink settles
    // its latency at the start, and never comes back.
    const double rate = device->sampleRate_;
    const bool playing = timing->playing && device->active_;
    const double heard = static_cast<double>(timing->read_index) / kBytesPerFrame -
                         static_cast<double>(timing->sink_usec) * 1e-6 * rate +
                         (playing ? static_cast<double>(timing->transport_usec) * 1e-6 * rate : 0);
    device->setHeard(std::max(0.0, heard), playing);
}

void PulseAudioOutput::DeviceStream::onFlushed(pa_stream*, int, void* self) {
    auto* device = static_cast<DeviceStream*>(self);
    if (device->stream_)
        unref(pa_stream_update_timing_info(device->stream_, &DeviceStream::onWriteIndex, self));
}

void PulseAudioOutput::DeviceStream::onWriteIndex(pa_stream*, int, void* self) {
    auto* device = static_cast<DeviceStream*>(self);
    if (!device->stream_)
        return;
    const pa_timing_info* timing = pa_stream_get_timing_info(device->stream_);
    if (timing && !timing->write_index_corrupt)
        device->written_ = timing->write_index / kBytesPerFrame;
    device->indexKnown_ = true;
    device->write();
}

void PulseAudioOutput::DeviceStream::onRetry(pa_mainloop_api*, pa_time_event*,
                                             const struct timeval*, void* self) {
    static_cast<DeviceStream*>(self)->write();
}

void PulseAudioOutput::DeviceStream::onWake(pa_mainloop_api* api, pa_defer_event* event,
                                            void* self) {
    api->defer_enable(event, 0);
    static_cast<DeviceStream*>(self)->write();
}

std::shared_ptr<AudioOutput> PulseAudioOutput::make(int sampleRate) {
    auto device = DeviceStream::acquire(sampleRate > 0 ? sampleRate : 48000);
    if (!device)
        return nullptr;
    return std::make_shared<SharedStreamOutput>(std::move(device));
}

}  // namespace vantro
