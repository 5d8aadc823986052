#pragma once

#include <functional>
#include <memory>

#include "App/RemoteConfig.h"

namespace vantro {

// The holder of the remote-configuration client that start-up fetches before the first screen
// of a first launch. No feature reads a remote value; the fetch only delays start-up until the
// client has answered, and a failure is only printed.
class RemoteConfigService final : public std::enable_shared_from_this<RemoteConfigService> {
  public:
    // The one service, made on first use over the shared client.
    static RemoteConfigService& shared();
    // A service over a client of its own (tests).
    static std::shared_ptr<RemoteConfigService> make(std::shared_ptr<RemoteConfig> remoteConfig);

    const std::shared_ptr<RemoteConfig>& remoteConfig() const { return remoteConfig_; }

    // Fetches with an expiration of 0, activates what was fetched (without waiting for it) and
    // prints what happened; COMPLETION then runs on the main queue, whatever the outcome.
    void fetch(std::function<void()> completion);

  private:
    explicit RemoteConfigService(std::shared_ptr<RemoteConfig> remoteConfig);

    std::shared_ptr<RemoteConfig> remoteConfig_;
};

}  // namespace vantro
