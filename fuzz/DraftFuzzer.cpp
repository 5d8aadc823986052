// Drafts are files anyone can leave in the drafts folder: any bytes must read back or be refused
// with a message, and a draft read must hold only lists of its own slice count and values in range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Engine/DraftCodec.h"

using namespace vantro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto result = DraftCodec::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.draft) {
        if (result.error.empty())
            __builtin_trap();
        return 0;
    }
    const Draft& d = *result.draft;
    const size_t n = d.speeds.size();
    if (n == 0 || n > DraftCodec::kMaxSlices || d.effects.size() != n)
        __builtin_trap();
    for (double s : d.speeds) {
        if (!(s >= 0.3 && s <= 3.0))
            __builtin_trap();
    }
    for (const auto& stack : {d.speedHistory, d.speedRedo}) {
        for (const auto& s : stack) {
            if (s.values.size() != n || s.colors.size() > DraftCodec::kMaxColors)
                __builtin_trap();
        }
    }
    for (const auto& stack : {d.effectHistory, d.effectRedo}) {
        for (const auto& s : stack) {
            if (s.values.size() != n)
                __builtin_trap();
        }
    }
    // What is read is written the same way again.
    auto again = DraftCodec::decode(DraftCodec::encode(d));
    if (!again.draft || !(*again.draft == d))
        __builtin_trap();
    return 0;
}
