#include "Platform/OnDemandResources.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <type_traits>

#include "Core/Console.h"
#include "Core/Resources.h"
#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#include "Platform/OnDemandResourceRequest.h"
#include "Platform/ResourceTransfer.h"
#include "Platform/SettingsUserDefaults.h"

namespace vantro {
namespace {

constexpr const char* kStallKey = "musicPackStallTimeoutMs";

class DownloadThread final : public QThread {
  protected:
    void run() override {
        nameThisThread("download");
        lowerThisThreadsPriority();
        exec();
    }
};

// One download thread for the process. It outlives every OnDemandResources, so none is ever
// destroyed by the thread it would have to wait for; it is stopped before the process ends.
struct DownloadThreadHolder {
    std::mutex mutex;
    std::unique_ptr<DownloadThread> thread;
    bool stopped = false;

    void stop() {
        std::lock_guard lock(mutex);
        // Set under the lock and never cleared, so downloadThread() cannot start a second thread
        // after the first was told to quit. A repeat call, such as the one from the destructor,
        // finds nothing left running.
        stopped = true;
        if (thread && thread->isRunning()) {
            thread->quit();
            // The wait is capped at five seconds so that a blocked thread cannot hold up exit;
            // destroying a QThread that still runs would abort the process, hence the release
            // below.
            thread->wait(QDeadlineTimer(5000));
            if (thread->isRunning())
                (void)thread.release();  // still busy at exit: leave it to the OS
        }
    }
    ~DownloadThreadHolder() { stop(); }
};

DownloadThreadHolder& downloadThreadHolder() {
    static DownloadThreadHolder holder;
    return holder;
}

// Null once the thread was stopped.
QThread* downloadThread() {
    auto& holder = downloadThreadHolder();
    std::lock_guard lock(holder.mutex);
    if (holder.stopped)
        return nullptr;
    if (!holder.thread) {
        holder.thread = std::make_unique<DownloadThread>();
        holder.thread->setObjectName("download");
        holder.thread->start();
    }
    return holder.thread.get();
}

QUrl baseUrl(const std::string& source) {
    return QUrl(QString::fromStdString(source), QUrl::StrictMode);
}

QUrl childUrl(const QUrl& base, const std::string& file) {
    if (base.isLocalFile())
        return QUrl::fromLocalFile(base.toLocalFile() + "/" + QString::fromStdString(file));
    QUrl url = base;
    // The path is joined in decoded form, so a '%' or '?' in a file name stays part of the name.
    // Paths /pack and /pack/ with a.ogg both give /pack/a.ogg.
    QString path = base.path(QUrl::FullyDecoded);
    if (!path.endsWith('/'))
        path += '/';
    url.setPath(path + QString::fromStdString(file), QUrl::DecodedMode);
    return url;
}

}  // namespace

// One transfer of one tag, shared by every batch that needs it.
struct OnDemandResources::Job {
    std::vector<std::function<void(int64_t)>> onBytes;
    std::vector<std::function<void(std::optional<std::string>)>> onDone;
};

// The tags of one beginAccessingResources call.
struct OnDemandResources::Batch {
    std::function<void(double)> onFraction;
    Completion completion;
    std::map<std::string, int64_t> bytes;
    int64_t totalBytes = 0;
    size_t remaining = 0;
    double reported = 0;
    std::optional<ResourceError> error;

    void report() {
        int64_t sum = 0;
        for (const auto& [tag, b] : bytes)
            sum += b;
        // 1.0 is kept for the moment every file is checked and in place.
        double fraction =
            totalBytes > 0
                ? std::min(0.999, static_cast<double>(sum) / static_cast<double>(totalBytes))
                : 0.0;
        // Steps under 0.002 are held back: with 1,000,000 bytes in total, 1,000 received (0.001)
        // reports nothing and 3,000 (0.003) does. A count that falls back gives a negative step,
        // so the reported fraction never goes down.
        if (fraction - reported >= 0.002) {
            reported = fraction;
            onFraction(fraction);
        }
    }
};

std::string OnDemandResources::installedSource() {
    return QUrl::fromLocalFile(QString::fromStdString(resourcesDirectory() + "/music-pack"))
        .toString()
        .toStdString();
}

OnDemandResourcesOptions OnDemandResources::optionsFromSettings() {
    const auto settings = SettingsUserDefaults::current();
    OnDemandResourcesOptions options;
    options.source = settings->stringForKey(kSourceKey);
    if (options.source.empty())
        options.source = installedSource();
    options.cacheFolder = ResourceCache::defaultFolder();
    // Numbers outside a working range are brought into it; words give the default.
    auto number = [&](const char* key, long long low, long long high, auto* value) {
        bool ok = false;
        const long long v = QString::fromStdString(settings->stringForKey(key)).toLongLong(&ok);
        if (ok)
            *value = static_cast<std::remove_pointer_t<decltype(value)>>(std::clamp(v, low, high));
    };
    number(kStallKey, kMinTimeoutMs, kMaxTimeoutMs, &options.stallTimeoutMs);
    number(kMinimumRateKey, 0, kMaxMinimumRate, &options.minimumBytesPerSecond);
    number(kRateWindowKey, kMinTimeoutMs, kMaxTimeoutMs, &options.rateWindowMs);
    return options;
}

std::shared_ptr<OnDemandResources> OnDemandResources::create(OnDemandResourcesOptions options) {
    std::shared_ptr<OnDemandResources> resources(new OnDemandResources(std::move(options)));
    resources->startThread();
    return resources;
}

OnDemandResources::OnDemandResources(OnDemandResourcesOptions options)
    : options_(std::move(options)), cache_(options_.cacheFolder) {
    std::error_code ec;
    std::filesystem::create_directories(cache_.folder(), ec);
    cache_.sweepStaleTemporaries();
    // The copy from an earlier run lets cached files be found at once, without the network;
    // startFetch() still loads a new manifest before it downloads anything.
    manifest_ = cache_.storedManifest();
    if (auto error = urlError())
        consoleLog("on-demand resources: " + error->localizedDescription);
}

void OnDemandResources::startThread() {
    if (!QCoreApplication::instance()) {
        consoleLog("on-demand resources: no Qt application, downloads are unavailable");
        return;
    }
    QThread* thread = downloadThread();
    if (!thread) {
        consoleLog("on-demand resources: the download thread has ended, downloads are unavailable");
        return;
    }
    // An object without a parent, created here and then moved: work queued to it runs on the
    // download thread. While it is null, post() refuses work and no network use begins.
    context_ = new QObject;
    context_->moveToThread(thread);
}

void OnDemandResources::stopDownloadThread() {
    downloadThreadHolder().stop();
}

OnDemandResources::~OnDemandResources() {
    // Deleted on the download thread, with the network access and any reply it still owns.
    if (context_)
        context_->deleteLater();
}

bool OnDemandResources::post(std::function<void()> work) {
    if (!context_)
        return false;
    return QMetaObject::invokeMethod(
        context_, [w = std::move(work)] { w(); }, Qt::QueuedConnection);
}

std::shared_ptr<BundleResourceRequest> OnDemandResources::makeRequest(std::set<std::string> tags) {
    return std::make_shared<OnDemandResourceRequest>(shared_from_this(), std::move(tags));
}

bool OnDemandResources::isAvailable(const std::string& tag) const {
    std::optional<ResourcePackEntry> entry;
    {
        std::lock_guard lock(mutex_);
        if (const ResourcePackEntry* e = manifest_ ? manifest_->entry(tag) : nullptr)
            entry = *e;
    }
    // Hashed outside the lock: the main thread asks for paths under it.
    return entry && cache_.verify(*entry);
}

std::optional<ResourceError> OnDemandResources::urlError() const {
    QUrl base = baseUrl(options_.source);
    QString scheme = base.scheme();
    if (!base.isValid() || !(scheme == "file" || scheme == "http" || scheme == "https"))
        return ResourceError{"the music pack source \"" + options_.source +
                             "\" is not a file://, http:// or https:// address"};
    return std::nullopt;
}

void OnDemandResources::checkAvailable(std::set<std::string> tags,
                                       std::function<void(bool)> completion) {
    auto answer = [self = shared_from_this(), tags, completion] {
        // An empty set of tags answers false, although fetch() with no tags succeeds without a
        // download.
        bool all = !tags.empty();
        for (const auto& tag : tags)
            all = all && self->isAvailable(tag);
        completion(all);
    };
    if (!post(answer))
        answer();
}

std::optional<std::string> OnDemandResources::pathFor(const std::set<std::string>& tags,
                                                      const std::string& name,
                                                      const std::string& extension) const {
    std::string file = extension.empty() ? name : name + "." + extension;
    std::lock_guard lock(mutex_);
    if (!manifest_)
        return std::nullopt;
    for (const auto& tag : tags) {
        const ResourcePackEntry* entry = manifest_->entry(tag);
        if (entry && entry->file == file && cache_.isVerified(*entry))
            return cache_.pathOf(*entry);
    }
    return std::nullopt;
}

void OnDemandResources::fetch(std::set<std::string> tags, std::function<void(double)> onFraction,
                              Completion completion) {
    if (auto error = urlError()) {
        completion(error);
        return;
    }
    auto self = shared_from_this();
    bool posted = post([self, tags = std::move(tags), onFraction, completion]() mutable {
        self->startFetch(std::move(tags), std::move(onFraction), std::move(completion));
    });
    if (!posted)
        completion(ResourceError{"on-demand resources need a running Qt application"});
}

ResourceTransfer::Limits OnDemandResources::limits() const {
    return {options_.stallTimeoutMs, options_.minimumBytesPerSecond, options_.rateWindowMs};
}

QNetworkAccessManager& OnDemandResources::network() {
    if (!network_)
        network_ = new QNetworkAccessManager(context_);
    return *network_;
}

void OnDemandResources::startFetch(std::set<std::string> tags,
                                   std::function<void(double)> onFraction, Completion completion) {
    std::vector<std::string> missing;
    for (const auto& tag : tags) {
        // Checked against whichever manifest is at hand, so tags cached by an earlier run complete
        // without any network access.
        if (!isAvailable(tag))
            missing.push_back(tag);
    }
    if (missing.empty()) {
        onFraction(1.0);
        completion(std::nullopt);
        return;
    }
    if (!freshManifest_) {
        // The files are checked against the pack's own manifest of this run, never a stale copy.
        auto self = shared_from_this();
        // Once the manifest is in, startFetch() begins again from the top: storing it may have
        // removed files whose entries changed, so a tag that counted as cached can now be missing.
        // freshManifest_ is then true, so the second pass goes on to the jobs.
        manifestWaiters_.push_back(
            [self, tags, onFraction, completion](std::optional<ResourceError> error) {
                if (error)
                    completion(error);
                else
                    self->startFetch(tags, onFraction, completion);
            });
        loadManifest();
        return;
    }

    auto batch = std::make_shared<Batch>();
    batch->onFraction = std::move(onFraction);
    batch->completion = std::move(completion);
    // Entries are copied so the lock can go before jobs start. All tags are looked up first, so
    // one unknown tag fails the batch with no transfer begun.
    std::vector<std::pair<std::string, ResourcePackEntry>> wanted;
    {
        std::lock_guard lock(mutex_);
        for (const auto& tag : missing) {
            const ResourcePackEntry* entry = manifest_ ? manifest_->entry(tag) : nullptr;
            if (!entry) {
                batch->completion(
                    ResourceError{"the music pack has no usable resource tagged \"" + tag + "\""});
                return;
            }
            wanted.emplace_back(tag, *entry);
            batch->totalBytes += entry->size;
        }
    }
    // Set to the full count before any job starts, so an early finish cannot bring it to zero
    // while tags are still being attached.
    batch->remaining = wanted.size();
    for (const auto& [tag, entry] : wanted) {
        batch->bytes[tag] = 0;
        // Read before jobs_[tag] creates the slot. When another batch is already transferring the
        // tag, this one only adds its callbacks, and its byte count stays 0 until the next report.
        bool running = jobs_.count(tag) > 0;
        auto& job = jobs_[tag];
        if (!job)
            job = std::make_shared<Job>();
        std::string t = tag;
        job->onBytes.push_back([batch, t](int64_t b) {
            batch->bytes[t] = b;
            batch->report();
        });
        job->onDone.push_back([batch](std::optional<std::string> error) {
            // The first error is kept, and the batch still waits for its other tags. With two tags
            // and a failure in the first, remaining goes from 2 to 1 and returns; the second
            // brings it to 0 and completes with that first error.
            if (error && !batch->error)
                batch->error = ResourceError{*error};
            if (--batch->remaining > 0)
                return;
            if (!batch->error)
                batch->onFraction(1.0);
            batch->completion(batch->error);
        });
        if (!running)
            startJob(tag, entry);
    }
}

void OnDemandResources::loadManifest() {
    if (manifestLoading_)
        return;
    manifestLoading_ = true;
    auto self = shared_from_this();
    QUrl url = childUrl(baseUrl(options_.source), ResourcePackManifest::kFileName);
    ResourceTransfer::fetchBytes(
        network(), url, ResourcePackManifest::kMaxManifestBytes, limits(),
        [self](std::optional<std::string> bytes, std::string error) {
            self->manifestLoading_ = false;
            std::optional<ResourcePackManifest> manifest;
            if (bytes)
                manifest = ResourcePackManifest::parse(*bytes, &error);
            std::optional<ResourceError> failure;
            if (!manifest) {
                failure = ResourceError{"the music pack manifest was refused: " + error};
            } else {
                for (const auto& why : manifest->refused())
                    consoleLog("on-demand resources: manifest entry refused: " + why);
                std::lock_guard lock(self->mutex_);
                // Files of changed entries are deleted inside this call, so it shares the lock
                // with the assignment to manifest_: no lookup can run between the deletion and the
                // new entries. A failed write is only logged, and the manifest still serves this
                // run.
                if (!self->cache_.storeManifest(*bytes, *manifest))
                    consoleLog("on-demand resources: could not keep the manifest in " +
                               self->cache_.folder());
                self->manifest_ = std::move(manifest);
                self->freshManifest_ = true;
            }
            // The lock has ended with the block above, which matters because a waiter calls
            // startFetch(), and that locks mutex_ again. After a failure freshManifest_ stays
            // false, so the next fetch that misses a tag tries again.
            auto waiters = std::move(self->manifestWaiters_);
            self->manifestWaiters_.clear();
            for (auto& w : waiters)
                w(failure);
        });
}

void OnDemandResources::startJob(const std::string& tag, const ResourcePackEntry& entry) {
    auto self = shared_from_this();
    QUrl url = childUrl(baseUrl(options_.source), entry.file);
    ResourceTransfer::download(
        network(), url, cache_, entry, limits(),
        [self, tag](int64_t bytes) {
            auto it = self->jobs_.find(tag);
            if (it == self->jobs_.end())
                return;
            for (auto& f : it->second->onBytes)
                f(bytes);
        },
        [self, tag, entry](std::optional<std::string> error) {
            auto it = self->jobs_.find(tag);
            if (it == self->jobs_.end())
                return;
            auto job = it->second;
            self->jobs_.erase(it);
            if (!error)
                self->cache_.remember(entry);  // hashed on its way in
            if (error)
                consoleLog("on-demand resources: \"" + tag + "\": " + *error);
            for (auto& f : job->onDone)
                f(error);
        });
}

}  // namespace vantro
