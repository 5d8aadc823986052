#include "Platform/SettingsUserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include "Platform/SettingsStore.h"

namespace vantro {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

std::string SettingsUserDefaults::standardFilePath() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/Vantro/Vantro.conf")
        .toStdString();
}

SettingsUserDefaults::SettingsUserDefaults() : SettingsUserDefaults(standardFilePath()) {}

SettingsUserDefaults::SettingsUserDefaults(const std::string& filePath)
    : path_(filePath), store_(SettingsStore::forPath(filePath)) {}

SettingsUserDefaults::SettingsUserDefaults(const std::string& filePath, FileWriter writer)
    : path_(filePath), store_(std::make_shared<SettingsStore>(filePath, std::move(writer))) {}

// Defined here because the unique_ptr needs the complete QSettings type, which the header only
// declares.
SettingsUserDefaults::~SettingsUserDefaults() = default;

void SettingsUserDefaults::flush() {
    store_->flush();
}

void SettingsUserDefaults::whenWritten(std::function<void()> done) {
    store_->whenWritten(std::move(done));
}

bool SettingsUserDefaults::writing() const {
    return store_->writing();
}

std::string SettingsUserDefaults::refusal() const {
    return store_->refusal();
}

std::string SettingsUserDefaults::stringForKey(const std::string& key) const {
    return store_->value(qs(key)).toString().trimmed().toStdString();
}

void SettingsUserDefaults::setString(const std::string& key, const std::string& value) {
    if (value.empty())
        store_->remove(qs(key));
    else
        store_->set(qs(key), qs(value));
}

bool SettingsUserDefaults::boolForKey(const std::string& key) const {
    const QVariant v = store_->value(qs(key));
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return s == "true" || s == "1";
    }
    return v.toBool();
}

void SettingsUserDefaults::setBool(const std::string& key, bool value) {
    store_->set(qs(key), value);
}

// Arrays are kept as JSON text: an INI file would turn every number into a string, and a stored
// number among strings must read back as a number.
std::optional<std::vector<DefaultsValue>> SettingsUserDefaults::arrayForKey(
    const std::string& key) const {
    const QVariant v = store_->value(qs(key));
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
    store_->set(qs(key), text);
}

void SettingsUserDefaults::removeKey(const std::string& key) {
    store_->remove(qs(key));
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
