#include "App/RemoteConfig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <condition_variable>

#include "App/TextSettings.h"
#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"

namespace vantro {
namespace {

// The network thread owns the one network access manager of all clients: made when the thread
// starts, gone when it ends, so nothing of it outlives the thread.
class RemoteConfigThread final : public QThread {
  public:
    // The manager, once the thread runs. Any thread; its use is for the network thread only.
    QNetworkAccessManager* network() {
        // Blocks until run() has published the manager. The predicate covers both a thread that
        // was running before the wait began and a spurious wakeup.
        std::unique_lock lock(mutex_);
        started_.wait(lock, [this] { return running_; });
        return network_;
    }

  protected:
    void run() override {
        nameThisThread("remote-config");
        lowerThisThreadsPriority();
        QNetworkAccessManager network;
        {
            std::lock_guard lock(mutex_);
            network_ = &network;
            running_ = true;
        }
        started_.notify_all();
        exec();
        // Replies still pending go with the manager.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

  private:
    std::mutex mutex_;
    std::condition_variable started_;
    bool running_ = false;
    QNetworkAccessManager* network_ = nullptr;
};

// One network thread for the process, outliving every client; stopped when the process ends.
RemoteConfigThread* networkThread() {
    // As a function-local static its destructor runs at process exit, which is what stops the
    // thread.
    struct Holder {
        std::mutex mutex;
        std::unique_ptr<RemoteConfigThread> thread;
        ~Holder() {
            if (thread) {
                thread->quit();
                // The wait is bounded to 5 s so that a stuck thread cannot hold up the exit for
                // good.
                thread->wait(QDeadlineTimer(5000));
                // Destroying a QThread that still runs aborts the process, so in that case
                // ownership is given up instead.
                if (thread->isRunning())
                    (void)thread.release();  // still busy at exit: leave it to the OS
            }
        }
    };
    static Holder holder;
    // Two first callers at once must agree on one thread. The thread is started under the lock
    // too, though its manager may not exist yet; network() waits for that.
    std::lock_guard lock(holder.mutex);
    if (!holder.thread) {
        holder.thread = std::make_unique<RemoteConfigThread>();
        holder.thread->setObjectName("remote-config");
        holder.thread->start();
    }
    return holder.thread.get();
}

// Callers hold sharedMutex() while they read or assign the slot: the static's own initialisation
// is thread-safe, later assignments to it are not.
std::shared_ptr<RemoteConfig>& sharedSlot() {
    static std::shared_ptr<RemoteConfig> shared;
    return shared;
}

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

RemoteConfigError error(std::string text) {
    return RemoteConfigError{std::move(text)};
}

// The settings document: a JSON object; nested values are kept as their JSON text.
std::optional<std::map<std::string, std::string>> parseValues(const QByteArray& body,
                                                              std::string* why) {
    // The reason in why is written only on the paths that return nullopt.
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *why = "the answer is not JSON: " + parseError.errorString().toStdString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        *why = "the answer is not a JSON object";
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        std::string text;
        // Strings go in without quotes, so the string "true" and the boolean true end up as the
        // same text.
        if (value.isString()) {
            text = value.toString().toStdString();
        } else if (value.isObject()) {
            text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
        } else if (value.isArray()) {
            text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
        } else if (value.isBool()) {
            text = value.toBool() ? "true" : "false";
        } else if (value.isDouble()) {
            // 17 significant digits let a double be read back exactly; 5 gives "5", while 0.1
            // gives "0.10000000000000001".
            text = QString::number(value.toDouble(), 'g', 17).toStdString();
        } else {
            // A JSON null keeps its key with the text "null", so it stays distinct from a key that
            // is absent.
            text = "null";
        }
        values[it.key().toStdString()] = text;
    }
    return values;
}

}  // namespace

// configure() takes sharedMutex() itself, and the mutex is not recursive, so it has to be called
// before the lock here.
std::shared_ptr<RemoteConfig> RemoteConfig::remoteConfig() {
    configure();
    std::lock_guard lock(sharedMutex());
    return sharedSlot();
}

// The address is read only when the slot is empty, so the shared client keeps the address it was
// first made with.
void RemoteConfig::configure() {
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot())
        sharedSlot() = make(TextSettings::stringValue(kAddressKey));
}

// startFetch() and fetch() call shared_from_this(), which needs an owning shared_ptr; the private
// constructor makes this the way to get a client. It also rules out std::make_shared.
std::shared_ptr<RemoteConfig> RemoteConfig::make(std::string address) {
    std::shared_ptr<RemoteConfig> config(new RemoteConfig(std::move(address)));
    return config;
}

RemoteConfig::RemoteConfig(std::string address) : address_(std::move(address)) {}

// The timeout is read when startFetch() runs, so a request already under way keeps the limit it
// began with.
void RemoteConfig::setConfigSettings(RemoteConfigSettings settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

RemoteConfigSettings RemoteConfig::configSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

RemoteConfigFetchStatus RemoteConfig::lastFetchStatus() const {
    std::lock_guard lock(mutex_);
    return lastStatus_;
}

// The value is copied out under the lock, so a later activate() cannot change it in the caller's
// hands.
std::optional<std::string> RemoteConfig::configValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = active_.find(key);
    if (it == active_.end())
        return std::nullopt;
    return it->second;
}

void RemoteConfig::fetch(double expirationDuration, FetchCompletion completion) {
    bool fresh = false;
    {
        std::lock_guard lock(mutex_);
        // The shorter of the two limits counts, and negative ones become 0. With an expiration of
        // 3600 and the default minimum of 43200 the interval is 3600, so values 600 s old are
        // reused. If either is 0, no age is below the interval and the request goes out.
        const double interval = std::min(std::max(expirationDuration, 0.0),
                                         std::max(settings_.minimumFetchInterval, 0.0));
        // lastFetch_ moves only on success, and the steady clock keeps the age right when the
        // system time is changed.
        fresh =
            lastFetch_ && fetched_ &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - *lastFetch_).count() <
                interval;
    }
    if (fresh) {
        if (completion)
            completion(RemoteConfigFetchStatus::success, std::nullopt);
        return;
    }
    // This and the next check fail through finishFetch() without starting the network thread, and
    // record the failure as the last status.
    if (address_.empty()) {
        finishFetch(std::nullopt,
                    error(std::string("no remote settings address is configured (setting \"") +
                          kAddressKey + "\")"),
                    completion);
        return;
    }
    // Strict mode rejects a malformed address instead of repairing it. An address without a
    // scheme, such as "host/path", parses as a relative URL and is refused by the scheme test.
    const QUrl url(QString::fromStdString(address_), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") ||
        url.host().isEmpty()) {
        finishFetch(
            std::nullopt,
            error("the remote settings address \"" + address_ + "\" is not an http(s) address"),
            completion);
        return;
    }
    // The captured pointer keeps the client alive until the queued call has run, even if the
    // caller drops its own.
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        networkThread()->network(), [self, completion] { self->startFetch(completion); },
        Qt::QueuedConnection);
}

QNetworkAccessManager& RemoteConfig::network() {
    return *networkThread()->network();
}

void RemoteConfig::startFetch(FetchCompletion completion) {
    const QUrl url(QString::fromStdString(address_), QUrl::StrictMode);
    const int timeoutMs = static_cast<int>(configSettings().fetchTimeout * 1000);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = network().get(request);
    // The network layer holds at most this much unread: an answer of any length, chunked or not,
    // is counted as it arrives and cut off at the cap.
    reply->setReadBufferSize(kReadBufferBytes);
    struct State {
        QByteArray body;
        bool tooLarge = false;
        bool timedOut = false;
    };
    auto state = std::make_shared<State>();
    // The whole answer must arrive in time, however slowly a server trickles it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    deadline->start(timeoutMs);
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply,
        [reply, state](qint64 received, qint64 total) {
            if ((received > kMaxBodyBytes || total > kMaxBodyBytes) && !state->tooLarge) {
                state->tooLarge = true;
                reply->abort();
            }
        });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state] {
        state->body.append(reply->readAll());
        if (state->body.size() > kMaxBodyBytes && !state->tooLarge) {
            state->tooLarge = true;
            reply->abort();
        }
    });
    auto self = shared_from_this();
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [self, reply, state, completion, timeoutMs] {
            reply->deleteLater();
            const std::string where = self->address_;
            if (state->tooLarge) {
                self->finishFetch(std::nullopt,
                                  error("the answer from " + where + " is larger than " +
                                        std::to_string(kMaxBodyBytes) + " bytes"),
                                  completion);
                return;
            }
            if (state->timedOut || reply->error() == QNetworkReply::TimeoutError ||
                reply->error() == QNetworkReply::OperationCanceledError) {
                self->finishFetch(std::nullopt,
                                  error(where + " did not answer within " +
                                        QString::number(timeoutMs / 1000.0).toStdString() + " s"),
                                  completion);
                return;
            }
            // A server that answered says so by its status; only without one is the network's
            // own error the reason.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError && status == 0) {
                self->finishFetch(std::nullopt, error(reply->errorString().toStdString()),
                                  completion);
                return;
            }
            if (status != 200) {
                self->finishFetch(std::nullopt,
                                  error(where + " answered HTTP " + std::to_string(status)),
                                  completion);
                return;
            }
            state->body.append(reply->readAll());
            if (state->body.size() > kMaxBodyBytes) {
                self->finishFetch(std::nullopt,
                                  error("the answer from " + where + " is larger than " +
                                        std::to_string(kMaxBodyBytes) + " bytes"),
                                  completion);
                return;
            }
            std::string why;
            auto values = parseValues(state->body, &why);
            if (!values) {
                self->finishFetch(std::nullopt, error(why), completion);
                return;
            }
            self->finishFetch(std::move(values), std::nullopt, completion);
        });
}

// A failure changes only the status: values fetched earlier and their time stay, so they can still
// be activated or answer a later fetch.
void RemoteConfig::finishFetch(std::optional<std::map<std::string, std::string>> values,
                               std::optional<RemoteConfigError> failure,
                               const FetchCompletion& completion) {
    const bool ok = values.has_value();
    {
        std::lock_guard lock(mutex_);
        lastStatus_ = ok ? RemoteConfigFetchStatus::success : RemoteConfigFetchStatus::failure;
        if (ok) {
            fetched_ = std::move(values);
            lastFetch_ = std::chrono::steady_clock::now();
        }
    }
    // lastFetchStatus() locks mutex_ again, so the block above must have ended by now.
    if (completion)
        completion(lastFetchStatus(), std::move(failure));
}

void RemoteConfig::activate(ActivateCompletion completion) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        // With nothing fetched, or values equal to the active ones, changed stays false.
        if (fetched_ && *fetched_ != active_) {
            // Copied, not moved: fetched_ must remain for the freshness test in fetch() and for
            // the next comparison.
            active_ = *fetched_;
            changed = true;
        }
    }
    if (completion)
        completion(changed, std::nullopt);
}

}  // namespace vantro
