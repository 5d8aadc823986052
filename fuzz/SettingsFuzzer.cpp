// The settings file is the user's to edit: any bytes must read as settings or as the defaults,
// and the screen and scale taken from it must lie in their working ranges.
#include <cstddef>
#include <cstdint>
#include <string>

#include "App/AppOptions.h"
#include "App/AppSettings.h"
#include "FuzzInput.h"
#include "Platform/SettingsUserDefaults.h"

using namespace vantro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile file;
    SettingsUserDefaults settings(file.write(data, size));
    for (const char* key : {"wasShowedOnboardingKey", "topListKey", "screenSize", "windowScale",
                            "musicPackSource", "remoteConfigURL"}) {
        (void)settings.boolForKey(key);
        (void)settings.arrayForKey(key);
        (void)settings.stringForKey(key);
    }
    if (auto screen = AppSettings::screenSize(settings)) {
        for (double side : {screen->first, screen->second})
            if (!(side >= AppOptions::kMinScreenSide && side <= AppOptions::kMaxScreenSide))
                __builtin_trap();
    }
    if (auto scale = AppSettings::windowScale(settings))
        if (!(*scale >= AppOptions::kMinScale && *scale <= AppOptions::kMaxScale))
            __builtin_trap();
    return 0;
}
