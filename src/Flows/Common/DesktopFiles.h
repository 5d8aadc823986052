#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace vantro {

class UrlOpener;

// Shows a saved file to the user: selected in the file manager through the FreeDesktop
// FileManager1 service on the session bus, or its folder opened when no file manager answers;
// and opens the file in its default application. Main thread; the bus call is never waited for.
class DesktopFiles final : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
    static constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

    explicit DesktopFiles(std::shared_ptr<UrlOpener> opener,
                          QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);

    void showInFolder(const QString& path);
    // False when nothing took the file.
    bool open(const QString& path);

  private:
    void openFolder(const QString& path);

    std::shared_ptr<UrlOpener> opener_;
    QDBusConnection bus_;
};

}  // namespace vantro
