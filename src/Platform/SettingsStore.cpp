#include "Platform/SettingsStore.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <set>

#include "Core/Console.h"
#include "Core/ThreadName.h"
#include "Platform/SettingsFile.h"

namespace vantro {
namespace {

// At namespace scope, so they outlive a store that is itself a static (the standard settings,
// whose writer may still report while the program ends).
std::mutex reportedMutex;
std::set<std::string> reported;

void reportRefusal(const std::string& path, const std::string& why) {
    std::lock_guard lock(reportedMutex);
    if (reported.insert(path + why).second)
        consoleLog("Settings file " + path + " " + why + "; using the defaults");
}

bool writeCopy(const QString& copy, const std::string& bytes) {
    QFile file(copy);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

}  // namespace

std::shared_ptr<SettingsStore> SettingsStore::forPath(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<SettingsStore>> stores;
    std::error_code ec;
    std::string key = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec)
        key = path;
    std::lock_guard lock(mutex);
    auto& entry = stores[key];
    auto store = entry.lock();
    if (!store) {
        store = std::make_shared<SettingsStore>(path, SettingsFile::write);
        entry = store;
    }
    return store;
}

SettingsStore::SettingsStore(std::string path, FileWriter writer)
    : path_(std::move(path)),
      writer_(std::move(writer)),
      copies_(std::make_unique<QTemporaryDir>()) {
    {
        std::lock_guard lock(mutex_);
        load();
    }
    thread_ = std::thread([this] { run(); });
}

SettingsStore::~SettingsStore() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

SettingsStore::Stamp SettingsStore::stamp() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0)
        return {};
    return {true, static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

void SettingsStore::refresh() const {
    if (stamp() != loaded_)
        load();
}

// Qt parses only files, and caches a parse by file name and time: every parse reads a copy under
// a new name, removed once read.
QString SettingsStore::nextCopy() const {
    return copies_->filePath(QString("settings-%1.conf").arg(++generation_));
}

void SettingsStore::load() const {
    loaded_ = stamp();
    const auto contents = SettingsFile::read(path_);
    refusal_ = contents.refusal;
    values_.clear();
    const QString copy = nextCopy();
    if (!copies_->isValid() || !writeCopy(copy, contents.bytes)) {
        refusal_ = "cannot be copied for reading";
    } else {
        QSettings settings(copy, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        if (refusal_.empty() && settings.status() == QSettings::FormatError)
            refusal_ = "is malformed";
        else if (refusal_.empty())
            for (const QString& key : keys)
                values_[key] = settings.value(key);
    }
    QFile::remove(copy);
    if (!refusal_.empty())
        reportRefusal(path_, refusal_);
    // The changes not yet on the disk stay what this process reads.
    for (const auto* edits : {&inFlight_, &pending_})
        for (const Edit& edit : *edits)
            apply(edit, values_);
}

void SettingsStore::apply(const Edit& edit, Values& values) {
    if (edit.value)
        values[edit.key] = *edit.value;
    else
        values.erase(edit.key);
}

QVariant SettingsStore::value(const QString& key) const {
    std::lock_guard lock(mutex_);
    refresh();
    const auto found = values_.find(key);
    return found == values_.end() ? QVariant() : found->second;
}

std::string SettingsStore::refusal() const {
    std::lock_guard lock(mutex_);
    refresh();
    return refusal_;
}

void SettingsStore::set(const QString& key, const QVariant& value) {
    change({key, value});
}

void SettingsStore::remove(const QString& key) {
    change({key, std::nullopt});
}

void SettingsStore::change(Edit edit) {
    {
        std::lock_guard lock(mutex_);
        refresh();
        apply(edit, values_);
        pending_.push_back(std::move(edit));
        ++made_;
    }
    wake_.notify_one();
}

void SettingsStore::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t upTo = made_;
    progress_.wait(lock, [&] { return written_ >= upTo; });
}

void SettingsStore::whenWritten(std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        if (written_ < made_) {
            waiting_.emplace_back(made_, std::move(done));
            return;
        }
    }
    done();
}

bool SettingsStore::writing() const {
    std::lock_guard lock(mutex_);
    return written_ < made_;
}

void SettingsStore::run() {
    nameThisThread("settings write");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty())
            return;  // stopping, and everything is written
        inFlight_ = std::exchange(pending_, {});
        const std::uint64_t upTo = made_;
        const Stamp base = loaded_;
        lock.unlock();
        const Written result = writeOut(inFlight_);
        lock.lock();
        // What this process reads is the file just written when the write started from the file
        // it had read: no need to read it again. Otherwise the next read does.
        if (result.wrote && result.before == base && loaded_ == base)
            loaded_ = result.after;
        inFlight_.clear();
        written_ = upTo;
        std::vector<std::function<void()>> due;
        std::erase_if(waiting_, [&](auto& entry) {
            if (entry.first > written_)
                return false;
            due.push_back(std::move(entry.second));
            return true;
        });
        progress_.notify_all();
        lock.unlock();
        for (auto& done : due)
            done();
        lock.lock();
    }
}

SettingsStore::Written SettingsStore::writeOut(const std::vector<Edit>& edits) {
    Written result;
    result.before = stamp();
    const auto contents = SettingsFile::read(path_);
    if (!contents.refusal.empty()) {
        reportRefusal(path_, contents.refusal);
        return result;  // kept for this run only
    }
    QString copy;
    {
        std::lock_guard lock(mutex_);
        copy = nextCopy();
    }
    std::string bytes;
    std::string refusal;
    if (!copies_->isValid() || !writeCopy(copy, contents.bytes)) {
        refusal = "cannot be saved: its copy is unwritable";
    } else {
        QSettings settings(copy, QSettings::IniFormat);
        (void)settings.allKeys();
        if (settings.status() == QSettings::FormatError) {
            refusal = "is malformed";
        } else {
            for (const Edit& edit : edits) {
                if (edit.value)
                    settings.setValue(edit.key, *edit.value);
                else
                    settings.remove(edit.key);
            }
            settings.sync();
            QFile written(copy);
            if (settings.status() != QSettings::NoError || !written.open(QIODevice::ReadOnly))
                refusal = "cannot be saved: its copy is unreadable";
            else
                bytes = written.readAll().toStdString();
        }
    }
    QFile::remove(copy);
    if (!refusal.empty()) {
        reportRefusal(path_, refusal);
        return result;
    }
    std::string why;
    if (!writer_(path_, bytes, &why)) {
        reportRefusal(path_, why);
        return result;
    }
    result.wrote = true;
    result.after = stamp();
    return result;
}

}  // namespace vantro
