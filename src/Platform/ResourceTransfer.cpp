/*
 * Brings pack files and small documents from a local path or over the network and reports each
 * outcome through a callback. A pack file is streamed into a temporary in the cache folder, hashed
 * as it is written, and renamed into place once its length and digest match. Local sources are
 * handled inside the call, so the callback runs before it returns; network ones run on the reply's
 * signals, whose handlers share their state through shared pointers. A handler that gives up
 * records its reason first and then aborts the reply, and the finished handler reports that reason
 * ahead of the reply's own error.
 */
#include "Platform/ResourceTransfer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vantro {
namespace {

// Local files are copied in pieces of this size, and the network buffer below is a multiple of it:
// 4 * 256 KiB = 1 MiB.
constexpr qint64 kChunkBytes = 256 * 1024;
// What the network layer may hold for a reply before it stops reading the socket.
constexpr qint64 kReadBufferBytes = 4 * kChunkBytes;

QNetworkRequest makeRequest(const QUrl& url, int stallTimeoutMs) {
    QNetworkRequest request(url);
    // A transfer that goes quiet for this long is abandoned.
    request.setTransferTimeout(stallTimeoutMs);
    // Bypasses any network cache, so the bytes come from the server and not from an earlier
    // answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Redirects are followed, but not from https to http. The reply's url() can therefore differ
    // from the one asked for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

std::string networkError(QNetworkReply* reply) {
    // The transfer timeout ends a reply with the same code as a call to abort(). Callers test
    // their own recorded reasons first, so a deliberate abort is not reported as a stall.
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError) {
        return "the transfer from " + reply->url().toString().toStdString() + " stalled";
    }
    return reply->errorString().toStdString();
}

// The part of a download that outlives one callback: the temporary file, the running digest.
struct Sink {
    // Borrowed: the cache must outlive the transfer, which over the network goes on after
    // download() has returned.
    const ResourceCache* cache = nullptr;
    // A copy, so the caller's entry need not live as long as the transfer.
    ResourcePackEntry entry;
    std::unique_ptr<QFile> file;
    // Empty whenever there is nothing to remove: before open(), after the rename and after
    // discard().
    std::string temporaryPath;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    int64_t received = 0;
    std::string error;

    // Covers a reply destroyed before it finished: its handlers go with it, the last reference to
    // the sink is dropped, and the temporary is removed here.
    ~Sink() { discard(); }

    bool open() {
        // The temporary sits in the cache folder itself, so the final rename does not have to
        // cross file systems.
        std::string pattern =
            cache->folder() + "/" + ResourceCache::temporaryPrefix(entry.file) + "XXXXXX";
        // mkostemp writes the chosen name over the six X's, so it needs a writable buffer that
        // ends in NUL.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            error = "could not create a file in " + cache->folder() + ": " + std::strerror(errno);
            return false;
        }
        // Recorded as soon as the file exists, so discard() also removes it when a later step of
        // open() fails.
        temporaryPath = name.data();
        // Held while the transfer lives: the cache's sweep takes an unlocked temporary for one
        // whose process died.
        ::flock(fd, LOCK_EX | LOCK_NB);
        // Once opened, the QFile owns the descriptor; resetting it closes the descriptor and with
        // that gives up the lock.
        file = std::make_unique<QFile>();
        // Unbuffered, so a full disk shows at the write that hit it.
        if (!file->open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                        QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            error = "could not open " + temporaryPath;
            return false;
        }
        return true;
    }

    // Removes the temporary at once, whatever still holds this sink.
    void discard() {
        // Can be called repeatedly. After a successful finish() the path is empty, so the file now
        // in place is not touched.
        file.reset();
        if (!temporaryPath.empty()) {
            ::unlink(temporaryPath.c_str());
            temporaryPath.clear();
        }
    }

    bool add(const char* data, qint64 n) {
        // Checked before writing, so no excess byte reaches the disk. With size 1000 and 900
        // received, a block of 200 makes 1100 and is refused whole.
        if (received + n > entry.size) {
            error = "\"" + entry.file + "\" is longer than the " + std::to_string(entry.size) +
                    " bytes its manifest lists";
            return false;
        }
        // Cleared so that a nonzero errno after the write belongs to this write; if it stays 0,
        // QFile's own text is used instead.
        errno = 0;
        qint64 written = file->write(data, n);
        if (written != n) {
            int code = errno;
            error = "could not write \"" + entry.file + "\": " +
                    (code ? std::string(std::strerror(code)) : file->errorString().toStdString());
            return false;
        }
        // Only bytes that were fully written reach the digest and the count, so both describe the
        // file on disk.
        hash.addData(QByteArrayView(data, n));
        received += n;
        return true;
    }

    // Checks the whole file and renames it into place.
    bool finish() {
        // Only a shortfall can show here, since add() refuses anything beyond the listed size.
        if (received != entry.size) {
            error = "\"" + entry.file + "\" is truncated: " + std::to_string(received) + " of " +
                    std::to_string(entry.size) + " bytes";
            return false;
        }
        // toHex() gives lower-case digits, the form in which the manifest entry keeps its digest.
        if (hash.result().toHex().toStdString() != entry.sha256) {
            error = "\"" + entry.file + "\" does not match its SHA-256";
            return false;
        }
        // The data must be on disk before the rename; otherwise a crash could leave the final name
        // on a file with missing content.
        if (!file->flush() || ::fsync(file->handle()) != 0) {
            error = "could not write \"" + entry.file + "\": " + file->errorString().toStdString();
            return false;
        }
        file.reset();
        std::string to = cache->pathOf(entry);
        // Replaces an existing file of that name in one step, so a reader sees either the old file
        // or the complete new one.
        if (std::rename(temporaryPath.c_str(), to.c_str()) != 0) {
            error = "could not place \"" + entry.file + "\" in " + cache->folder() + ": " +
                    std::strerror(errno);
            return false;
        }
        // The file now belongs to the cache. An empty path tells discard() that there is no
        // temporary left.
        temporaryPath.clear();
        return true;
    }
};

// Fails a reply that brings fewer than the minimum bytes a second over a whole window: the stall
// timeout restarts with every byte, this floor does not. `tooSlow` records the reason and says
// whether to stop.
void watchRate(QNetworkReply* reply, const ResourceTransfer::Limits& limits,
               std::function<int64_t()> received,
               std::function<bool(const std::string& why)> tooSlow) {
    // A floor or window of zero or less turns the check off.
    if (limits.minimumBytesPerSecond <= 0 || limits.rateWindowMs <= 0)
        return;
    // As a child of the reply the timer is destroyed with it and needs no separate cleanup.
    auto* timer = new QTimer(reply);
    // The lambda's captures are const copies, so the count at the start of the window lives behind
    // a pointer to survive from one tick to the next.
    auto windowStart = std::make_shared<int64_t>(0);
    QObject::connect(timer, &QTimer::timeout, reply, [=] {
        int64_t now = received();
        // Each window is judged alone: a fast start does not make up for a slow stretch later.
        int64_t got = now - *windowStart;
        *windowStart = now;
        // With a floor of 1000 bytes a second and a 30000 ms window, 1000 * 30000 / 1000 = 30000
        // bytes are needed: exactly 30000 passes, 29999 fails.
        if (got >= limits.minimumBytesPerSecond * limits.rateWindowMs / 1000)
            return;
        char text[160];
        std::snprintf(text, sizeof text,
                      "%lld bytes in %.3g s, at least %lld bytes a second are needed",
                      static_cast<long long>(got), limits.rateWindowMs / 1000.0,
                      static_cast<long long>(limits.minimumBytesPerSecond));
        if (tooSlow(text))
            reply->abort();
    });
    timer->start(limits.rateWindowMs);
}

// Leaves the outcome in the sink: an empty error on return means the file was checked and put in
// place.
void copyLocal(const QString& path, Sink& sink, const ResourceTransfer::Progress& progress) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        sink.error =
            "could not read " + path.toStdString() + ": " + source.errorString().toStdString();
        return;
    }
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (;;) {
        qint64 n = source.read(chunk.data(), chunk.size());
        if (n < 0) {
            sink.error =
                "could not read " + path.toStdString() + ": " + source.errorString().toStdString();
            return;
        }
        if (n == 0)
            break;
        if (!sink.add(chunk.constData(), n))
            return;
        progress(sink.received);
    }
    sink.finish();
}

}  // namespace

void ResourceTransfer::fetchBytes(QNetworkAccessManager& network, const QUrl& url, int64_t maxBytes,
                                  Limits limits, BytesDone done) {
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            done(std::nullopt, "could not read " + url.toLocalFile().toStdString() + ": " +
                                   file.errorString().toStdString());
            return;
        }
        // Asks for one byte past the limit, so an oversized file is noticed without reading it
        // all: with a limit of 10, a file of 500 bytes yields 11, and 11 > 10.
        QByteArray bytes = file.read(maxBytes + 1);
        if (bytes.size() > maxBytes) {
            done(std::nullopt, url.toString().toStdString() + " is larger than " +
                                   std::to_string(maxBytes) + " bytes");
            return;
        }
        done(bytes.toStdString(), {});
        return;
    }
    QNetworkReply* reply = network.get(makeRequest(url, limits.stallTimeoutMs));
    reply->setReadBufferSize(kReadBufferBytes);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    auto slow = std::make_shared<std::string>();
    watchRate(
        reply, limits, [body] { return static_cast<int64_t>(body->size()); },
        [slow, url](const std::string& why) {
            *slow = "the transfer of " + url.toString().toStdString() + " is too slow: " + why;
            return true;
        });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge, maxBytes] {
        body->append(reply->readAll());
        // The flag is set before abort(), because abort() emits finished and that handler picks
        // its message by the flag.
        if (body->size() > maxBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, body, tooLarge, slow, maxBytes, url, done] {
            reply->deleteLater();
            // The recorded reasons come before reply->error(), since an aborted reply carries an
            // error too and would be described as stalled.
            if (!slow->empty()) {
                done(std::nullopt, *slow);
            } else if (*tooLarge) {
                done(std::nullopt, url.toString().toStdString() + " is larger than " +
                                       std::to_string(maxBytes) + " bytes");
            } else if (reply->error() != QNetworkReply::NoError) {
                done(std::nullopt, networkError(reply));
            } else if (int status =
                           reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                       status != 200) {
                done(std::nullopt,
                     url.toString().toStdString() + " answered " + std::to_string(status));
            } else {
                body->append(reply->readAll());
                done(body->toStdString(), {});
            }
        });
}

void ResourceTransfer::download(QNetworkAccessManager& network, const QUrl& url,
                                const ResourceCache& cache, const ResourcePackEntry& entry,
                                Limits limits, Progress progress, Done done) {
    auto sink = std::make_shared<Sink>();
    sink->cache = &cache;
    sink->entry = entry;
    // Nothing has been requested yet, so the failure is told at once, before download() returns.
    if (!sink->open()) {
        done(sink->error);
        return;
    }
    if (url.isLocalFile()) {
        copyLocal(url.toLocalFile(), *sink, progress);
        std::string error = sink->error;
        sink->discard();  // the temporary goes before the outcome is told
        done(error.empty() ? std::nullopt : std::optional<std::string>(error));
        return;
    }
    QNetworkReply* reply = network.get(makeRequest(url, limits.stallTimeoutMs));
    reply->setReadBufferSize(kReadBufferBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, sink] {
        // A server that announces more than the manifest lists is not waited for.
        bool known = false;
        qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // An announced size equal to or below the listed one goes on; a body that ends short is
        // caught by finish().
        if (known && announced > sink->entry.size && sink->error.empty()) {
            sink->error = "\"" + sink->entry.file + "\" is announced as " +
                          std::to_string(announced) + " bytes, longer than the " +
                          std::to_string(sink->entry.size) + " bytes its manifest lists";
            reply->abort();
        }
    });
    watchRate(
        reply, limits, [sink] { return sink->received; },
        [sink](const std::string& why) {
            // Keeps an earlier reason from being replaced, and spares a transfer that has all its
            // bytes and only waits for the reply to end.
            if (!sink->error.empty() || sink->received >= sink->entry.size)
                return false;
            sink->error = "the transfer of \"" + sink->entry.file + "\" is too slow: " + why;
            return true;
        });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, sink, progress] {
        // After a failure, data still arriving is neither written nor counted.
        if (!sink->error.empty())
            return;
        QByteArray data = reply->readAll();
        if (!sink->add(data.constData(), data.size())) {
            reply->abort();
            return;
        }
        progress(sink->received);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, sink, done]() mutable {
        // Deletion waits for the event loop, because the reply is still emitting the signal being
        // handled.
        reply->deleteLater();
        if (sink->error.empty()) {
            int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError) {
                sink->error = networkError(reply);
            } else if (status != 200) {
                sink->error =
                    reply->url().toString().toStdString() + " answered " + std::to_string(status);
            } else {
                // Bytes may still sit in the reply's buffer. They pass through add() so that the
                // size limit and the digest cover them, and finish() must come after them.
                QByteArray rest = reply->readAll();
                if (sink->add(rest.constData(), rest.size()))
                    sink->finish();
            }
        }
        std::string error = sink->error;
        // The reply's handlers hold the sink until the deferred deletion, so leaving this to the
        // destructor would keep the temporary around while done runs.
        sink->discard();
        done(error.empty() ? std::nullopt : std::optional<std::string>(error));
    });
}

}  // namespace vantro
