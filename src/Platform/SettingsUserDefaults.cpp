#include "Platform/SettingsUserDefaults.h"

#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <set>

#include "Core/Console.h"
#include "Platform/SettingsFile.h"

namespace vantro {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

void reportRefusal(const std::string& path, const std::string& why) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(path + why).second)
        consoleLog("Settings file " + path + " " + why + "; using the defaults");
}

}  // namespace

std::string SettingsUserDefaults::standardFilePath() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/Vantro/Vantro.conf")
        .toStdString();
}

SettingsUserDefaults::SettingsUserDefaults() : SettingsUserDefaults(standardFilePath()) {}

SettingsUserDefaults::SettingsUserDefaults(const std::string& filePath)
    : path_(filePath), copies_(std::make_unique<QTemporaryDir>()) {
    std::lock_guard lock(mutex_);
    load();
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

SettingsUserDefaults::Stamp SettingsUserDefaults::stamp() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0)
        return {};
    return {true, static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

void SettingsUserDefaults::refresh() const {
    if (stamp() != loaded_)
        load();
}

// Every load parses a copy under a new name: Qt caches parses by file name and time stamp.
void SettingsUserDefaults::load() const {
    loaded_ = stamp();
    const auto contents = SettingsFile::read(path_);
    refusal_ = contents.refusal;
    const QString copy = copies_->filePath(QString("settings-%1.conf").arg(++generation_));
    settings_.reset();
    QFile file(copy);
    if (!copies_->isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(contents.bytes.data(), static_cast<qint64>(contents.bytes.size())) < 0) {
        refusal_ = "cannot be copied for reading";
    }
    file.close();
    settings_ = std::make_unique<QSettings>(copy, QSettings::IniFormat);
    (void)settings_->allKeys();
    if (refusal_.empty() && settings_->status() == QSettings::FormatError) {
        refusal_ = "is malformed";
        settings_->clear();
    }
    if (!refusal_.empty())
        reportRefusal(path_, refusal_);
}

void SettingsUserDefaults::change(const std::function<void(QSettings&)>& edit) {
    std::lock_guard lock(mutex_);
    refresh();
    edit(*settings_);
    settings_->sync();
    if (!refusal_.empty())
        return;  // kept for this run only
    QFile copy(settings_->fileName());
    if (!copy.open(QIODevice::ReadOnly)) {
        reportRefusal(path_, "cannot be saved: its copy is unreadable");
        return;
    }
    const QByteArray bytes = copy.readAll();
    std::string why;
    if (!SettingsFile::write(path_, bytes.toStdString(), &why))
        reportRefusal(path_, why);
    loaded_ = stamp();
}

std::string SettingsUserDefaults::refusal() const {
    std::lock_guard lock(mutex_);
    refresh();
    return refusal_;
}

std::string SettingsUserDefaults::stringForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    refresh();
    return settings_->value(qs(key)).toString().trimmed().toStdString();
}

void SettingsUserDefaults::setString(const std::string& key, const std::string& value) {
    change([&](QSettings& s) {
        if (value.empty())
            s.remove(qs(key));
        else
            s.setValue(qs(key), qs(value));
    });
}

bool SettingsUserDefaults::boolForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    refresh();
    QVariant v = settings_->value(qs(key));
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return s == "true" || s == "1";
    }
    return v.toBool();
}

void SettingsUserDefaults::setBool(const std::string& key, bool value) {
    change([&](QSettings& s) { s.setValue(qs(key), value); });
}

// Arrays are kept as JSON text: an INI file would turn every number into a string, and a stored
// number among strings must read back as a number.
std::optional<std::vector<DefaultsValue>> SettingsUserDefaults::arrayForKey(
    const std::string& key) const {
    std::lock_guard lock(mutex_);
    refresh();
    QVariant v = settings_->value(qs(key));
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    std::vector<DefaultsValue> out;
    for (const QJsonValue& e : doc.array()) {
        if (e.isBool()) {
            out.emplace_back(e.toBool());
        } else if (e.isDouble()) {
            double d = e.toDouble();
            if (d == static_cast<double>(static_cast<long long>(d))) {
                out.emplace_back(static_cast<long long>(d));
            } else {
                out.emplace_back(d);
            }
        } else if (e.isString()) {
            out.emplace_back(e.toString().toStdString());
        } else {
            out.emplace_back(std::monostate{});
        }
    }
    return out;
}

void SettingsUserDefaults::setArray(const std::string& key,
                                    const std::vector<DefaultsValue>& value) {
    QJsonArray array;
    for (const auto& e : value) {
        std::visit(
            [&array](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    array.append(QJsonValue());
                } else if constexpr (std::is_same_v<T, std::string>) {
                    array.append(QString::fromStdString(x));
                } else {
                    array.append(QJsonValue(x));
                }
            },
            e);
    }
    const QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    change([&](QSettings& s) { s.setValue(qs(key), text); });
}

void SettingsUserDefaults::removeKey(const std::string& key) {
    change([&](QSettings& s) { s.remove(qs(key)); });
}

std::shared_ptr<UserDefaults> SettingsUserDefaults::standard() {
    return standardFile();
}

std::shared_ptr<SettingsUserDefaults> SettingsUserDefaults::standardFile() {
    static std::shared_ptr<SettingsUserDefaults> instance =
        std::make_shared<SettingsUserDefaults>();
    return instance;
}

std::shared_ptr<SettingsUserDefaults> SettingsUserDefaults::current() {
    auto standard = standardFile();
    const std::string path = standardFilePath();
    if (standard->filePath() == path)
        return standard;
    return std::make_shared<SettingsUserDefaults>(path);
}

}  // namespace vantro
