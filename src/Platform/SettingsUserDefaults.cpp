/*
 * Keeps booleans and mixed arrays in an INI file through QSettings. Writes and removals are synced
 * at once, so another reader of the file sees them. Reads allow for the INI format handing values
 * back as text.
 */
#include "Platform/SettingsUserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

namespace vantro {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// The folder is looked up during construction, so a change to XDG_CONFIG_HOME afterwards does not
// move the file.
SettingsUserDefaults::SettingsUserDefaults()
    : SettingsUserDefaults(
          (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Vantro/Vantro.conf")
              .toStdString()) {}

SettingsUserDefaults::SettingsUserDefaults(const std::string& filePath)
    : settings_(std::make_unique<QSettings>(qs(filePath), QSettings::IniFormat)) {}

// Defined here because the unique_ptr needs the complete QSettings type, which the header only
// declares.
SettingsUserDefaults::~SettingsUserDefaults() = default;

bool SettingsUserDefaults::boolForKey(const std::string& key) const {
    QVariant v = settings_->value(qs(key));
    if (!v.isValid())
        return false;
    // A value loaded from the file arrives as text, while one set in this process may still be a
    // bool. Text other than "true" or "1" reads as false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return s == "true" || s == "1";
    }
    return v.toBool();
}

void SettingsUserDefaults::setBool(const std::string& key, bool value) {
    settings_->setValue(qs(key), value);
    settings_->sync();
}

// Arrays are kept as JSON text: an INI file would turn every number into a string, and a stored
// number among strings must read back as a number.
std::optional<std::vector<DefaultsValue>> SettingsUserDefaults::arrayForKey(
    const std::string& key) const {
    QVariant v = settings_->value(qs(key));
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
    // Text that is not a JSON array counts as absent, while "[]" gives an empty vector.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    std::vector<DefaultsValue> out;
    for (const QJsonValue& e : doc.array()) {
        if (e.isBool()) {
            out.emplace_back(e.toBool());
        } else if (e.isDouble()) {
            double d = e.toDouble();
            // JSON has a single number type, so a whole number comes back as an integer even if a
            // double was stored: 40.0 returns as 40, 1.5 stays a double.
            if (d == static_cast<double>(static_cast<long long>(d))) {
                out.emplace_back(static_cast<long long>(d));
            } else {
                out.emplace_back(d);
            }
        } else if (e.isString()) {
            out.emplace_back(e.toString().toStdString());
        } else {
            // Null and nested values become an empty element instead of being dropped, so the
            // others keep their positions.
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
                    // Written as JSON null, which arrayForKey() turns back into an empty element.
                    array.append(QJsonValue());
                } else if constexpr (std::is_same_v<T, std::string>) {
                    array.append(QString::fromStdString(x));
                } else {
                    array.append(QJsonValue(x));
                }
            },
            e);
    }
    settings_->setValue(qs(key),
                        QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    settings_->sync();
}

void SettingsUserDefaults::removeKey(const std::string& key) {
    settings_->remove(qs(key));
    settings_->sync();
}

std::shared_ptr<UserDefaults> SettingsUserDefaults::standard() {
    // Built on the first call and shared afterwards, so the environment at that moment decides the
    // file for the rest of the process.
    static std::shared_ptr<UserDefaults> instance = std::make_shared<SettingsUserDefaults>();
    return instance;
}

}  // namespace vantro
