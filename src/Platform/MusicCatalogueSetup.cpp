#include "Platform/MusicCatalogueSetup.h"

#include <mutex>

#include "Music/SoundProvider.h"
#include "Platform/OnDemandResources.h"
#include "Platform/SettingsUserDefaults.h"

namespace vantro {

std::shared_ptr<OnDemandResources> configureMusicCatalogue() {
    static std::mutex mutex;
    // Never destroyed: the download thread that owns its network objects outlives main().
    static auto* resources = new std::shared_ptr<OnDemandResources>;
    std::lock_guard lock(mutex);
    if (!*resources) {
        *resources = OnDemandResources::create(OnDemandResources::optionsFromSettings());
        SoundProvider::configure(*resources, SettingsUserDefaults::standard());
    }
    return *resources;
}

}  // namespace vantro
