// The music pack's manifest.json comes from a server: any bytes must parse or be refused, and
// every entry kept must name a safe file of a sane size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/ResourcePackManifest.h"

using namespace vantro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto manifest = ResourcePackManifest::parse(bytes, &error);
    if (!manifest)
        return 0;
    for (const auto& [tag, entry] : manifest->entries()) {
        if (!ResourcePackManifest::isSafeFileName(entry.file) ||
            ResourcePackManifest::isReservedFileName(entry.file) || entry.size < 0 ||
            entry.size > ResourcePackManifest::kMaxResourceBytes || entry.sha256.size() != 64)
            __builtin_trap();
    }
    return 0;
}
