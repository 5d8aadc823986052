#pragma once

#include <QString>
#include <QVariant>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QTemporaryDir;

namespace vantro {

// The values of one settings file, shared by every SettingsUserDefaults on that path in the
// process. Reads and changes work on the values in memory and never wait for the disk: one
// "settings write" thread applies the changes, in the order they were made, onto the file as it
// is on the disk at that moment (so keys another process wrote meanwhile are kept) and syncs it.
// Another process reading the same file sees a change once it is written, a few milliseconds
// after it was made. A change of the file on the disk (another process) is read before the next
// read or change here, with the changes not yet written laid over it.
class SettingsStore {
  public:
    // Replaces the file's contents; false with WHY set when it could not (SettingsFile::write).
    using FileWriter =
        std::function<bool(const std::string& path, const std::string& bytes, std::string* why)>;

    // The store for PATH in this process, made (and read) on first use.
    static std::shared_ptr<SettingsStore> forPath(const std::string& path);
    SettingsStore(std::string path, FileWriter writer);
    // Writes what is still pending first.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Invalid when absent.
    QVariant value(const QString& key) const;
    // Why the file is not used ("is a FIFO"); empty when it is.
    std::string refusal() const;
    const std::string& path() const { return path_; }

    // In memory at once; on the disk once the writer gets to it.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Blocks until every change made before the call is written (or refused with a console line).
    void flush();
    // DONE runs once every change made before the call is written: at once on the calling thread
    // when none is pending, else on the writer thread.
    void whenWritten(std::function<void()> done);
    // Changes made and not yet written.
    bool writing() const;

  private:
    struct Stamp {
        bool exists = false;
        long long device = 0, inode = 0, size = 0, mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Edit {
        QString key;
        std::optional<QVariant> value;  // none removes the key
    };
    struct Written {
        bool wrote = false;
        Stamp before, after;  // the file's stamp before the write and after it
    };
    using Values = std::map<QString, QVariant>;

    Stamp stamp() const;
    // Reads the file again when it has changed on the disk since it was last read or written.
    void refresh() const;
    void load() const;
    void change(Edit edit);
    static void apply(const Edit& edit, Values& values);
    QString nextCopy() const;
    void run();
    // The writer's work for one batch: the file's contents now, the edits over them, written.
    Written writeOut(const std::vector<Edit>& edits);

    const std::string path_;
    const FileWriter writer_;
    std::unique_ptr<QTemporaryDir> copies_;
    mutable std::mutex mutex_;
    mutable Values values_;
    mutable std::string refusal_;
    mutable Stamp loaded_;
    mutable int generation_ = 0;
    std::vector<Edit> pending_;   // made, not yet taken by the writer
    std::vector<Edit> inFlight_;  // being written
    std::uint64_t made_ = 0;      // changes made, ever
    std::uint64_t written_ = 0;   // of those, written (or refused)
    std::vector<std::pair<std::uint64_t, std::function<void()>>> waiting_;
    bool stopping_ = false;
    std::condition_variable wake_;
    std::condition_variable progress_;
    std::thread thread_;  // last: it starts once the rest is ready
};

}  // namespace vantro
