#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace vantro {

enum class RemoteConfigFetchStatus { noFetchYet, success, failure, throttled };

struct RemoteConfigError {
    std::string localizedDescription;
};

struct RemoteConfigSettings {
    // A fetch within this long of the last successful one answers from what was fetched.
    double minimumFetchInterval = 43200;
    // A server that has not answered completely by then is given up on.
    double fetchTimeout = 5;
};

// The remote-configuration client: a JSON object of settings fetched over HTTP(S) from an
// address in the settings ("remoteConfigURL"; none by default, and then every fetch fails at
// once). Fetched values take effect on activate(). Network work runs on the process's
// "remote-config" thread; the completions run there too. Public methods: any thread.
class RemoteConfig final : public std::enable_shared_from_this<RemoteConfig> {
  public:
    using FetchCompletion =
        std::function<void(RemoteConfigFetchStatus, std::optional<RemoteConfigError>)>;
    using ActivateCompletion = std::function<void(bool changed, std::optional<RemoteConfigError>)>;

    static constexpr const char* kAddressKey = "remoteConfigURL";
    // Larger answers are refused: settings are a few kilobytes.
    static constexpr long long kMaxBodyBytes = 256 * 1024;
    static constexpr long long kReadBufferBytes = 64 * 1024;

    // The shared client, configured from the settings on first use (or by configure()).
    static std::shared_ptr<RemoteConfig> remoteConfig();
    // Reads the address from the settings and makes the shared client. The first thing done at
    // launch; later calls change nothing.
    static void configure();
    // A client of its own for ADDRESS (tests, tools).
    static std::shared_ptr<RemoteConfig> make(std::string address);

    void setConfigSettings(RemoteConfigSettings settings);
    RemoteConfigSettings configSettings() const;
    const std::string& address() const { return address_; }

    // Fetches unless values younger than EXPIRATIONDURATION seconds were fetched already.
    void fetch(double expirationDuration, FetchCompletion completion);
    void activate(ActivateCompletion completion);
    RemoteConfigFetchStatus lastFetchStatus() const;
    // An activated value as JSON text (strings without quotes); none when absent.
    std::optional<std::string> configValue(const std::string& key) const;

  private:
    explicit RemoteConfig(std::string address);
    void startFetch(FetchCompletion completion);
    void finishFetch(std::optional<std::map<std::string, std::string>> values,
                     std::optional<RemoteConfigError> error, const FetchCompletion& completion);
    // The process's network access manager; network thread only.
    static QNetworkAccessManager& network();

    const std::string address_;
    mutable std::mutex mutex_;  // guards the fields below; no callback runs under it
    RemoteConfigSettings settings_;
    RemoteConfigFetchStatus lastStatus_ = RemoteConfigFetchStatus::noFetchYet;
    std::optional<std::chrono::steady_clock::time_point> lastFetch_;
    std::optional<std::map<std::string, std::string>> fetched_;
    std::map<std::string, std::string> active_;
};

}  // namespace vantro
