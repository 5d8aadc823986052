#include "Media/MediaError.h"

namespace vantro {

const char* describe(MediaErrorKind kind) {
    switch (kind) {
        case MediaErrorKind::other:
            return "other";
        case MediaErrorKind::io:
            return "io";
        case MediaErrorKind::decode:
            return "decode";
        case MediaErrorKind::encode:
            return "encode";
        case MediaErrorKind::outOfMemory:
            return "outOfMemory";
        case MediaErrorKind::unsupported:
            return "unsupported";
        case MediaErrorKind::invalid:
            return "invalid";
        case MediaErrorKind::cancelled:
            return "cancelled";
    }
    return "other";
}

}  // namespace vantro
