#include "Media/SharedStreamOutput.h"

namespace vantro {

SharedStreamOutput::SharedStreamOutput(std::shared_ptr<AudioDeviceStream> device)
    : device_(std::move(device)), channel_(std::make_shared<AudioStreamChannel>()) {}

SharedStreamOutput::~SharedStreamOutput() {
    pause();
    std::lock_guard pull(channel_->pullMutex);
    channel_->source = nullptr;
    channel_->listener = nullptr;
}

int SharedStreamOutput::sampleRate() const {
    return device_->sampleRate();
}

void SharedStreamOutput::setSource(Source source, ClockListener listener) {
    std::lock_guard pull(channel_->pullMutex);
    channel_->source = std::move(source);
    channel_->listener = std::move(listener);
}

void SharedStreamOutput::resume() {
    {
        std::lock_guard map(channel_->mapMutex);
        channel_->frozen = false;
    }
    {
        std::lock_guard pull(channel_->pullMutex);
        channel_->running = true;
    }
    device_->activate(channel_);
}

void SharedStreamOutput::pause() {
    {
        std::lock_guard pull(channel_->pullMutex);
        channel_->running = false;
    }
    {
        // Asked before the channel's lock: the device may take its own lock to answer.
        const int64_t deviceHeard = device_->heardNow();
        std::lock_guard map(channel_->mapMutex);
        if (!channel_->frozen)
            channel_->heardAt(deviceHeard);
        channel_->frozen = true;
    }
    device_->deactivate(channel_.get());
}

void SharedStreamOutput::flush() {
    device_->discard(*channel_);
}

int64_t SharedStreamOutput::framesPlayed() const {
    const int64_t deviceHeard = device_->heardNow();
    std::lock_guard map(channel_->mapMutex);
    if (channel_->frozen)
        return channel_->heard;
    return channel_->heardAt(deviceHeard);
}

}  // namespace vantro
