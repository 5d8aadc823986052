/*
 * Looks up one key in an INI file, opening the file anew on each call. The file's kind, access and
 * format are checked before the value is used, and a failed check gives the same empty string as a
 * missing key. Each bad file is logged once per run.
 */
#include "App/TextSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <mutex>
#include <set>

#include "Core/Console.h"

namespace vantro {
namespace {

// The set is keyed by path alone, so a file reported as unreadable is not reported again if it
// later turns out malformed. The lock lets several threads read settings at once.
void reportUnreadable(const std::string& filePath, const char* why) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(filePath).second)
        consoleLog("Settings file " + filePath + " " + why + "; using the defaults");
}

// Qt shares one parse of a settings file among all its readers, and only the first one to parse
// it hears of a format error: the check parses a private copy.
bool isMalformed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile copy;
    // The flush puts the buffered bytes on disk before QSettings opens the copy by name. If
    // copying fails, the file counts as well formed.
    if (!copy.open() || copy.write(file.readAll()) < 0 || !copy.flush())
        return false;
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    (void)settings.allKeys();
    return settings.status() == QSettings::FormatError;
}

}  // namespace

std::string TextSettings::standardFilePath() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/Vantro/Vantro.conf")
        .toStdString();
}

std::string TextSettings::stringValue(const std::string& key) {
    return stringValue(key, standardFilePath());
}

std::string TextSettings::stringValue(const std::string& key, const std::string& filePath) {
    const QString path = QString::fromStdString(filePath);
    const QFileInfo info(path);
    // A missing file passes, since QSettings treats it as empty; a directory at that path does
    // not.
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        reportUnreadable(filePath, "cannot be read");
        return {};
    }
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError) {
        reportUnreadable(filePath, "cannot be read");
        return {};
    }
    // The private copy is parsed only when the shared status shows no format error.
    if (settings.status() == QSettings::FormatError || isMalformed(path)) {
        reportUnreadable(filePath, "is malformed");
        return {};
    }
    return settings.value(QString::fromStdString(key)).toString().trimmed().toStdString();
}

}  // namespace vantro
