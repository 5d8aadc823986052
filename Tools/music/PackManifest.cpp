/*
 * Turns the pack's manifest into JSON and back, and measures the files it lists. The size and
 * digest from hashFile are what a manifest entry holds, so hashing a file again and comparing it
 * with an entry read back shows whether the file has changed. Failures come back as nullopt or
 * false, without a message.
 */
#include "PackManifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vantro::music {

std::optional<PackManifest> PackManifest::read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    auto doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Only malformed JSON or a root that is not an object is refused. A missing or wrongly typed
    // field reads as an empty string or 0.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    PackManifest m;
    m.generator = doc.object().value("generator").toString().toStdString();
    const auto resources = doc.object().value("resources").toObject();
    for (auto it = resources.begin(); it != resources.end(); ++it) {
        auto o = it.value().toObject();
        m.resources[it.key().toStdString()] = {o.value("file").toString().toStdString(),
                                               o.value("size").toInteger(),
                                               o.value("sha256").toString().toStdString()};
    }
    return m;
}

bool PackManifest::write(const std::string& path) const {
    QJsonObject resourcesObject;
    for (const auto& [tag, e] : resources) {
        resourcesObject.insert(QString::fromStdString(tag),
                               QJsonObject{{"file", QString::fromStdString(e.file)},
                                           {"size", static_cast<qint64>(e.size)},
                                           {"sha256", QString::fromStdString(e.sha256)}});
    }
    QJsonObject root{{"format", 1},
                     {"generator", QString::fromStdString(generator)},
                     {"resources", resourcesObject}};
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which also
    // fails after an earlier write error. A failed save therefore leaves the old manifest intact.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

std::optional<PackEntry> hashFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    // The file name stays empty for the caller to fill in.
    return PackEntry{{}, file.size(), hash.result().toHex().toStdString()};
}

}  // namespace vantro::music
