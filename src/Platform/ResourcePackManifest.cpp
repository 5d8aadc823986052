/*
 * Parses the JSON manifest into a map from tag to file, size and SHA-256. Faults in the document
 * as a whole, such as excess size or broken JSON, fail the parse, whereas a bad entry is only
 * noted in refused_ with its reason and the others remain usable. File names are checked here
 * because they are later joined to the cache folder and the source address.
 */
#include "Platform/ResourcePackManifest.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace vantro {
namespace {

// Only lowercase hex passes: a digest with uppercase letters is refused.
bool isHexDigest(const std::string& s) {
    if (s.size() != 64)
        return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

}  // namespace

bool ResourcePackManifest::isSafeFileName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    // Separators and ".." could let a name leave the folder it is joined to; the leading dot
    // refused above marks the cache's temporaries.
    if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos) {
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

bool ResourcePackManifest::isReservedFileName(const std::string& name) {
    // Matches a prefix, so a name that merely starts with the manifest's name is refused too.
    return name.rfind(kFileName, 0) == 0;
}

std::optional<ResourcePackManifest> ResourcePackManifest::parse(const std::string& bytes,
                                                                std::string* error) {
    auto fail = [error](std::string why) -> std::optional<ResourcePackManifest> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (static_cast<int64_t>(bytes.size()) > kMaxManifestBytes)
        return fail("the manifest is larger than " + std::to_string(kMaxManifestBytes) + " bytes");
    QJsonParseError parseError{};
    auto doc = QJsonDocument::fromJson(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail("the manifest is not valid JSON: " + parseError.errorString().toStdString());
    if (!doc.isObject() || !doc.object().value("resources").isObject())
        return fail("the manifest has no \"resources\" object");

    ResourcePackManifest manifest;
    std::map<std::string, std::string> owners;  // file name → the tag that uses it
    const QJsonObject resources = doc.object().value("resources").toObject();
    for (auto it = resources.begin(); it != resources.end(); ++it) {
        std::string tag = it.key().toStdString();
        // A value that is not an object becomes an empty one here, and the first branch below
        // refuses it.
        QJsonObject o = it.value().toObject();
        std::string file = o.value("file").toString().toStdString();
        QJsonValue size = o.value("size");
        std::string sha = o.value("sha256").toString().toStdString();
        // JSON numbers arrive as doubles, so the size must be shown to be whole: 12.5 casts to 12,
        // differs and is refused. The range tests come before that cast.
        double sizeValue = size.toDouble(-1);
        if (!it.value().isObject() || !isSafeFileName(file)) {
            manifest.refused_.push_back(tag + ": unsafe file name");
        } else if (isReservedFileName(file)) {
            manifest.refused_.push_back(tag + ": the file name " + file + " is the cache's own");
        } else if (owners.count(file)) {
            manifest.refused_.push_back(tag + ": the file " + file + " is already used by " +
                                        owners[file]);
        } else if (!size.isDouble() || sizeValue < 0 ||
                   sizeValue > static_cast<double>(kMaxResourceBytes) ||
                   sizeValue != static_cast<double>(static_cast<int64_t>(sizeValue))) {
            manifest.refused_.push_back(tag + ": bad size");
        } else if (!isHexDigest(sha)) {
            manifest.refused_.push_back(tag + ": bad SHA-256");
        } else {
            manifest.entries_[tag] = {file, static_cast<int64_t>(sizeValue), sha};
            // Claimed only on acceptance, so a refused entry does not block a later one with the
            // same file.
            owners[file] = tag;
        }
    }
    return manifest;
}

// The pointer leads into this manifest and lasts only as long as it does; null means no usable
// entry.
const ResourcePackEntry* ResourcePackManifest::entry(const std::string& tag) const {
    auto it = entries_.find(tag);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace vantro
