#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Draft.h"

namespace vantro {

// A draft read back, or why it could not be (in words for the user).
struct DraftDecodeResult {
    std::optional<Draft> draft;
    std::string error;
};

// The draft file format: versioned JSON with every per-slice and per-cell list run-length coded
// as [value, count] pairs. Reading trusts nothing: wrong types, lists that disagree in length,
// values out of range and sizes past the limits below are refused with a message.
class DraftCodec {
  public:
    static constexpr const char* kFormat = "vantro-draft";
    static constexpr size_t kMaxBytes = 16u << 20;
    // Ten hours of 0.1 s slices.
    static constexpr size_t kMaxSlices = 360000;
    static constexpr size_t kMaxColors = 100000;
    static constexpr size_t kMaxSnapshots = 2000;
    // All lists of a draft together, after run-length expansion.
    static constexpr size_t kMaxValues = 50u << 20;

    static std::string encode(const Draft& draft);
    static DraftDecodeResult decode(std::string_view text);
};

}  // namespace vantro
