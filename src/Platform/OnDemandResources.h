#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/ResourceRequestFactory.h"
#include "Platform/ResourceCache.h"
#include "Platform/ResourcePackManifest.h"
#include "Platform/ResourceTransfer.h"

class QObject;
class QNetworkAccessManager;

namespace vantro {

struct OnDemandResourcesOptions {
    // The folder that holds manifest.json and the files: file:// or http(s)://.
    std::string source;
    std::string cacheFolder;
    // A transfer that receives nothing for this long fails.
    int stallTimeoutMs = 20000;
    // A transfer that brings fewer bytes than this per second, measured over each window, fails:
    // a server that trickles can hold a download no longer than a window beyond its first bytes.
    int64_t minimumBytesPerSecond = 8 * 1024;
    int rateWindowMs = 30000;
};

// The on-demand resources of the music pack: answers whether tags are in the cache and
// downloads missing ones there, one transfer per tag however many requests want it. Network
// work runs on the process's "download" thread with its own event loop (a Qt application must
// exist before the first one is made).
class OnDemandResources final : public ResourceRequestFactory,
                                public std::enable_shared_from_this<OnDemandResources> {
  public:
    using Completion = std::function<void(std::optional<ResourceError>)>;

    static constexpr const char* kSourceKey = "musicPackSource";
    static constexpr const char* kMinimumRateKey = "musicPackMinimumBytesPerSecond";
    static constexpr const char* kRateWindowKey = "musicPackRateWindowMs";
    // The ranges the numeric settings are clamped to.
    static constexpr long long kMinTimeoutMs = 100, kMaxTimeoutMs = 600000;
    static constexpr long long kMaxMinimumRate = 1LL << 30;

    // The pack installed with the application: file://<resources>/music-pack.
    static std::string installedSource();
    // The source from the settings (empty or absent: the installed pack) and the user cache.
    static OnDemandResourcesOptions optionsFromSettings();

    static std::shared_ptr<OnDemandResources> create(OnDemandResourcesOptions options);
    ~OnDemandResources() override;
    OnDemandResources(const OnDemandResources&) = delete;
    OnDemandResources& operator=(const OnDemandResources&) = delete;

    std::shared_ptr<BundleResourceRequest> makeRequest(std::set<std::string> tags) override;

    // Used by the requests; any thread. Completions arrive on the download thread.
    void checkAvailable(std::set<std::string> tags, std::function<void(bool)> completion);
    void fetch(std::set<std::string> tags, std::function<void(double)> onFraction,
               Completion completion);
    std::optional<std::string> pathFor(const std::set<std::string>& tags, const std::string& name,
                                       const std::string& extension) const;

    const OnDemandResourcesOptions& options() const { return options_; }

    // Ends the process's download thread and waits for it (transfers still running are dropped,
    // their temporary files swept later). Call before the Qt application goes; downloads fail
    // from then on. Main thread.
    static void stopDownloadThread();

  private:
    struct Job;
    struct Batch;

    explicit OnDemandResources(OnDemandResourcesOptions options);
    void startThread();
    bool post(std::function<void()> work);
    bool isAvailable(const std::string& tag) const;
    std::optional<ResourceError> urlError() const;

    // Download thread only.
    void startFetch(std::set<std::string> tags, std::function<void(double)> onFraction,
                    Completion completion);
    void loadManifest();
    void startJob(const std::string& tag, const ResourcePackEntry& entry);
    QNetworkAccessManager& network();
    ResourceTransfer::Limits limits() const;

    const OnDemandResourcesOptions options_;
    ResourceCache cache_;

    mutable std::mutex mutex_;
    std::optional<ResourcePackManifest> manifest_;  // the fetched one, else the stored one

    QObject* context_ = nullptr;  // lives on the download thread

    // Download thread only.
    QNetworkAccessManager* network_ = nullptr;
    bool freshManifest_ = false;
    bool manifestLoading_ = false;
    std::vector<std::function<void(std::optional<ResourceError>)>> manifestWaiters_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
};

}  // namespace vantro
