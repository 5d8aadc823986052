#include "Flows/Common/DesktopFiles.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "Core/Console.h"
#include "Flows/Common/UrlOpener.h"

namespace vantro {

namespace {

// A file manager started by the call itself (bus activation) may take a few seconds to answer.
constexpr int kShowItemsTimeoutMs = 10000;

}  // namespace

DesktopFiles::DesktopFiles(std::shared_ptr<UrlOpener> opener, QDBusConnection bus, QObject* parent)
    : QObject(parent), opener_(std::move(opener)), bus_(std::move(bus)) {}

void DesktopFiles::showInFolder(const QString& path) {
    if (!bus_.isConnected()) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath,
                                                       kFileManagerService, "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kShowItemsTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<> reply = *finished;
                if (!reply.isError())
                    return;
                consoleLog("No file manager showed the movie (" +
                           reply.error().message().toStdString() + "); opening its folder");
                openFolder(path);
            });
}

bool DesktopFiles::open(const QString& path) {
    if (opener_ && opener_->open(QUrl::fromLocalFile(path)))
        return true;
    consoleLog("No application opened " + path.toStdString());
    return false;
}

void DesktopFiles::openFolder(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!opener_ || !opener_->open(QUrl::fromLocalFile(folder)))
        consoleLog("No application opened the folder " + folder.toStdString());
}

}  // namespace vantro
