#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Core/UserDefaults.h"

namespace vantro {

class SettingsStore;

// User defaults in the standard XDG config location ($XDG_CONFIG_HOME/Vantro/Vantro.conf), in
// QSettings' INI format. Qt never touches that file: it parses and writes a private copy, and
// SettingsFile moves the bytes, so a link, device, FIFO or oversized file is refused (one console
// line, the defaults, nothing written this run) and every write is atomic. Every instance on one
// path in the process shares one SettingsStore: a change reads back at once here and reaches the
// disk on the store's writer thread (never waited for, but by flush); a changed file is read again
// before a read and before each change, so keys written meanwhile elsewhere are kept.
class SettingsUserDefaults final : public UserDefaults {
  public:
    using FileWriter =
        std::function<bool(const std::string& path, const std::string& bytes, std::string* why)>;

    SettingsUserDefaults();
    // A settings file at an explicit path (tests).
    explicit SettingsUserDefaults(const std::string& filePath);
    // A store of its own whose writes go through WRITER (tests).
    SettingsUserDefaults(const std::string& filePath, FileWriter writer);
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

    // Blocks until every change made so far is on the disk (at the program's end).
    void flush();
    // DONE runs once every change made so far is on the disk: at once when none is pending,
    // else on the writer thread (post it to the main queue from there).
    void whenWritten(std::function<void()> done);
    // Changes made and not yet on the disk.
    bool writing() const;

    static std::string standardFilePath();
    // The application's standard defaults (created on first use).
    static std::shared_ptr<UserDefaults> standard();
    static std::shared_ptr<SettingsUserDefaults> standardFile();
    // The settings at the standard path as it is now: the standard instance, or (when the
    // config folder has changed since it was made, as in tests) an instance for the new path.
    static std::shared_ptr<SettingsUserDefaults> current();

  private:
    std::string path_;
    std::shared_ptr<SettingsStore> store_;
};

}  // namespace vantro
