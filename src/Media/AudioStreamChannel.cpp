#include "Media/AudioStreamChannel.h"

#include <algorithm>

namespace vantro {

int64_t AudioStreamChannel::heardAt(int64_t deviceHeard) const {
    while (spans.size() >= 2 && spans[1].deviceStart <= deviceHeard)
        spans.pop_front();
    if (!spans.empty() && spans.front().deviceStart <= deviceHeard) {
        const Span& span = spans.front();
        heard = std::max(heard,
                         span.channelStart + std::min(deviceHeard - span.deviceStart, span.count));
    }
    return heard;
}

void AudioStreamChannel::append(int64_t deviceStart, int64_t count) {
    if (!spans.empty()) {
        Span& last = spans.back();
        if (last.deviceStart + last.count == deviceStart &&
            last.channelStart + last.count == handedOver) {
            last.count += count;
            handedOver += count;
            return;
        }
    }
    spans.push_back({deviceStart, handedOver, count});
    handedOver += count;
}

void AudioStreamChannel::dropQueued(int64_t deviceHeard) {
    if (!frozen)
        heardAt(deviceHeard);
    spans.clear();
    handedOver = heard;
}

}  // namespace vantro
