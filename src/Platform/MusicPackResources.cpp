#include "Platform/MusicPackResources.h"

#include <mutex>

#include "Platform/OnDemandResources.h"

namespace vantro {

std::shared_ptr<OnDemandResources> musicPackResources() {
    static std::mutex mutex;
    // Never destroyed: the download thread that owns its network objects outlives main().
    static auto* resources = new std::shared_ptr<OnDemandResources>;
    std::lock_guard lock(mutex);
    if (!*resources)
        *resources = OnDemandResources::create(OnDemandResources::optionsFromSettings());
    return *resources;
}

}  // namespace vantro
