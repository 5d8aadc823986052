#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Core/UserDefaults.h"

class QSettings;
class QTemporaryDir;

namespace vantro {

// User defaults in the standard XDG config location ($XDG_CONFIG_HOME/Vantro/Vantro.conf), in
// QSettings' INI format. Qt never touches that file: it parses and writes a private copy, and
// SettingsFile moves the bytes, so a link, device, FIFO or oversized file is refused (one console
// line, the defaults, nothing written this run) and every write is atomic. A changed file is read
// again before a read and before each change, so keys written meanwhile elsewhere are kept.
class SettingsUserDefaults final : public UserDefaults {
  public:
    SettingsUserDefaults();
    // A settings file at an explicit path (tests).
    explicit SettingsUserDefaults(const std::string& filePath);
    ~SettingsUserDefaults() override;

    bool boolForKey(const std::string& key) const override;
    void setBool(const std::string& key, bool value) override;
    std::optional<std::vector<DefaultsValue>> arrayForKey(const std::string& key) const override;
    void setArray(const std::string& key, const std::vector<DefaultsValue>& value) override;
    void removeKey(const std::string& key) override;

    // A text setting (an address, a number), trimmed; empty when absent.
    std::string stringForKey(const std::string& key) const;
    // An empty value removes the key.
    void setString(const std::string& key, const std::string& value);

    // Why the file is not used ("is a FIFO"); empty when it is.
    std::string refusal() const;
    const std::string& filePath() const { return path_; }

    static std::string standardFilePath();
    // The application's standard defaults (created on first use).
    static std::shared_ptr<UserDefaults> standard();
    static std::shared_ptr<SettingsUserDefaults> standardFile();
    // The settings at the standard path as it is now: the standard instance, or (when the
    // config folder has changed since it was made, as in tests) a fresh reading.
    static std::shared_ptr<SettingsUserDefaults> current();

  private:
    struct Stamp {
        bool exists = false;
        long long device = 0, inode = 0, size = 0, mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    // Reads the file again when it has changed on the disk since it was last read or written.
    void refresh() const;
    void load() const;
    void change(const std::function<void(QSettings&)>& edit);

    std::string path_;
    mutable std::mutex mutex_;
    std::unique_ptr<QTemporaryDir> copies_;
    mutable std::unique_ptr<QSettings> settings_;
    mutable std::string refusal_;
    mutable Stamp loaded_;
    mutable int generation_ = 0;
};

}  // namespace vantro
