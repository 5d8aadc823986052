/*
 * Runs one fetch through the client, activates the result, logs each step and then queues the
 * caller's completion on the main queue, after success and failure alike. The constructor sets the
 * client's minimum interval to 0 and fetch() passes an expiration of 0, so stored values never
 * stand in for a request.
 */
#include "App/RemoteConfigService.h"

#include "Core/Console.h"
#include "Core/MainQueue.h"

namespace vantro {

RemoteConfigService& RemoteConfigService::shared() {
    // Held by a shared_ptr because weak_from_this() in fetch() gives an empty pointer for an
    // object without such an owner.
    static std::shared_ptr<RemoteConfigService> service = make(RemoteConfig::remoteConfig());
    return *service;
}

std::shared_ptr<RemoteConfigService> RemoteConfigService::make(
    std::shared_ptr<RemoteConfig> remoteConfig) {
    return std::shared_ptr<RemoteConfigService>(new RemoteConfigService(std::move(remoteConfig)));
}

RemoteConfigService::RemoteConfigService(std::shared_ptr<RemoteConfig> remoteConfig)
    : remoteConfig_(std::move(remoteConfig)) {
    // Read, changed and written back whole, so the client's timeout is kept.
    RemoteConfigSettings settings = remoteConfig_->configSettings();
    settings.minimumFetchInterval = 0;
    remoteConfig_->setConfigSettings(settings);
}

void RemoteConfigService::fetch(std::function<void()> completion) {
    // A pending fetch does not keep the service alive. If the service is gone, activation is
    // skipped but the completion is still queued.
    std::weak_ptr<RemoteConfigService> weakSelf = weak_from_this();
    remoteConfig_->fetch(
        0, [weakSelf, completion = std::move(completion)](RemoteConfigFetchStatus status,
                                                          std::optional<RemoteConfigError> error) {
            if (status == RemoteConfigFetchStatus::success) {
                consoleLog("Config fetched!");
                if (auto self = weakSelf.lock()) {
                    // activate() calls back before it returns, so its line is logged before the
                    // completion is queued.
                    self->remoteConfig_->activate(
                        [](bool, std::optional<RemoteConfigError> activationError) {
                            if (activationError) {
                                consoleLog(activationError->localizedDescription);
                            } else {
                                consoleLog("Config applied!");
                            }
                        });
                }
            } else {
                consoleLog("Config not fetched");
                consoleLog("Error: " + (error ? error->localizedDescription
                                              : std::string("No error available.")));
            }
            // What follows builds screens: it runs on the main thread.
            if (completion)
                mainQueue().async(completion);
        });
}

}  // namespace vantro
