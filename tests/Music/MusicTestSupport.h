/*
 * Shared helpers for the music tests, in two groups. One builds packs: random bytes and file names
 * go into a PackFiles map, from which manifestFor() derives matching sizes and digests for tests
 * to serve or write to disk. The other replaces the download layer: FakeRequests records each
 * request it makes, and the test answers the stored completions by hand, so the order of events is
 * its own choice.
 */
#pragma once

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "Core/ManualMainQueue.h"
#include "Core/ResourceRequestFactory.h"

namespace vantro::testing {

// Qt Network needs an application object; one lives for the whole test run.
inline void ensureQtApplication() {
    // An application object made elsewhere is used as it is, since Qt allows only one.
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so they are static and outlive this
    // call. The object is not deleted, which avoids tearing Qt down among other statics at exit.
    static int argc = 1;
    static char name[] = "vantro_music_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

// Runs the manual main queue until the condition holds or the time is up.
inline bool pumpUntil(ManualMainQueue& queue, const std::function<bool()>& done,
                      double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // Runs the queue before asking, as the condition often depends on work waiting there. Both
        // happen on the calling thread.
        queue.runPending();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last round, so that work queued during the final sleep still counts.
    queue.runPending();
    return done();
}

inline std::string sha256Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), bytes.size()),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

inline std::string randomBytes(size_t n, unsigned seed) {
    // The standard fixes the output of mt19937, so a seed gives the same bytes on each run and two
    // seeds tell two files apart.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

// A pack as served: tag → file name and contents.
struct PackFile {
    std::string file;
    std::string bytes;
};
using PackFiles = std::map<std::string, PackFile>;

// Size and digest are taken from the bytes themselves, so the manifest is right by construction. A
// test that wants a mismatch serves other bytes or changes the file name.
inline std::string manifestFor(const PackFiles& files) {
    QJsonObject resources;
    for (const auto& [tag, f] : files) {
        resources.insert(QString::fromStdString(tag),
                         QJsonObject{{"file", QString::fromStdString(f.file)},
                                     {"size", static_cast<qint64>(f.bytes.size())},
                                     {"sha256", QString::fromStdString(sha256Hex(f.bytes))}});
    }
    return QJsonDocument(QJsonObject{{"format", 1}, {"resources", resources}})
        .toJson()
        .toStdString();
}

// The stream is a temporary, closed at the end of the statement, so the file is complete on
// return. The parent folder must exist already.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that cannot be opened reads as an empty string.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Requests whose answers the test gives by hand, from the test's own thread.
class FakeRequest final : public BundleResourceRequest {
  public:
    explicit FakeRequest(std::set<std::string> tags) : tags_(std::move(tags)) {}
    const std::set<std::string>& tags() const override { return tags_; }
    void conditionallyBeginAccessingResources(std::function<void(bool)> completion) override {
        conditional = std::move(completion);
    }
    void beginAccessingResources(
        std::function<void(std::optional<ResourceError>)> completion) override {
        ++begins;
        begin = std::move(completion);
    }
    void endAccessingResources() override { ++ends; }
    ResourceProgress& progress() override { return progress_; }
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& ext) const override {
        // Finds only the one file the test has set, and only under its exact name and extension;
        // without it, nothing is found.
        if (file && *file == name + "." + ext)
            return "/cache/" + *file;
        return std::nullopt;
    }

    // The stored callback is cleared before it is called, so one that asks again can store its
    // successor without losing it. There must be one pending: calling an empty std::function
    // throws.
    void answer(bool available) { std::exchange(conditional, nullptr)(available); }
    void finish(std::optional<ResourceError> error) { std::exchange(begin, nullptr)(error); }

    std::function<void(bool)> conditional;
    std::function<void(std::optional<ResourceError>)> begin;
    int begins = 0;
    int ends = 0;
    std::optional<std::string> file;

  private:
    std::set<std::string> tags_;
    ResourceProgress progress_;
};

class FakeRequests final : public ResourceRequestFactory {
  public:
    std::shared_ptr<BundleResourceRequest> makeRequest(std::set<std::string> tags) override {
        auto r = std::make_shared<FakeRequest>(std::move(tags));
        made.push_back(r);
        return r;
    }
    // Answers every pending availability check: present for the tags in ON_DEVICE.
    void answerChecks(const std::set<std::string>& onDevice) {
        // Looks only at the first tag of a request, so this suits requests for a single tag, and
        // the set must not be empty. Requests already answered are passed over.
        for (auto& r : made) {
            if (r->conditional)
                r->answer(onDevice.count(*r->tags().begin()) > 0);
        }
    }
    // Searches from the newest back, so after a retry it gives the retry's request; null when no
    // request had the tag.
    std::shared_ptr<FakeRequest> lastFor(const std::string& tag) const {
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if ((*it)->tags().count(tag))
                return *it;
        }
        return nullptr;
    }
    std::vector<std::shared_ptr<FakeRequest>> made;
};

}  // namespace vantro::testing
