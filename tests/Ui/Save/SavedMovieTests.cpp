#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <memory>
#include <vector>

#include "Core/RedactorMediator.h"
#include "Flows/Common/DesktopFiles.h"
#include "Flows/Common/UrlOpener.h"
#include "Flows/RedactorScreen/Views/Save/SaveView.h"
#include "Flows/RedactorScreen/Views/Save/SaveViewModel.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro::test {
namespace {

// A session bus of the test's own: no service files, so nothing on this machine is started by
// a call to a name nobody owns.
class PrivateBus {
  public:
    PrivateBus() {
        const QString config = QString::fromStdString(dir_.file("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(
            R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        file.close();
        daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(5000))
            return;
        while (address_.isEmpty() && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }

  private:
    vantro::testing::TempDir dir_;
    QProcess daemon_;
    QString address_;
};

// The file manager's side of the FreeDesktop interface: records what it is asked to show, or
// refuses.
class FakeFileManager final : public QDBusVirtualObject {
  public:
    bool refuses = false;
    QStringList shown;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != DesktopFiles::kFileManagerService ||
            message.member() != "ShowItems" || message.arguments().size() != 2)
            return false;
        if (refuses) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied, "not now"));
            return true;
        }
        shown += message.arguments().front().toStringList();
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

class RecordingOpener final : public UrlOpener {
  public:
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

const QString kMovie = "/tmp/saved movies/Vantro 2026-12-30 21.40.00.mov";

struct SavedScreen {
    explicit SavedScreen(const QDBusConnection& bus) {
        qtTestApp();
        files = std::make_shared<DesktopFiles>(opener, bus);
        view = std::make_unique<SaveView>(std::make_shared<SaveViewModel>(hub, files));
        view->resize(390, 844);
        view->show();
    }
    void saved(const QString& path) {
        hub->isSaved = false;
        hub->savedMovie = path.toStdString();
        hub->isSaved = true;
    }
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<DesktopFiles> files;
    std::unique_ptr<SaveView> view;
};

TEST(SavedMovie, TheSavedScreenNamesTheMovieAndTheFileManagerShowsIt) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection service = bus.connect("file-manager");
    FakeFileManager manager;
    ASSERT_TRUE(service.registerVirtualObject(DesktopFiles::kFileManagerPath, &manager));
    ASSERT_TRUE(service.registerService(DesktopFiles::kFileManagerService));
    SavedScreen s(bus.connect("editor"));

    s.hub->isSaved = false;  // saving: nothing to show yet
    EXPECT_TRUE(s.view->showInFolderButton()->isHidden());
    EXPECT_TRUE(s.view->playButton()->isHidden());
    s.saved(kMovie);
    EXPECT_FALSE(s.view->showInFolderButton()->isHidden());
    EXPECT_FALSE(s.view->playButton()->isHidden());
    EXPECT_EQ(s.view->movieLabel()->text(), "Vantro 2026-12-30 21.40.00.mov");
    EXPECT_EQ(s.view->movieLabel()->toolTip(), kMovie);
    // Between the saved text and the start-over button, inside the screen.
    const QRect name = s.view->movieLabel()->geometry();
    const QRect folder = s.view->showInFolderButton()->geometry();
    const QRect play = s.view->playButton()->geometry();
    EXPECT_GE(name.top(), s.view->savedLabel()->geometry().bottom());
    EXPECT_GE(folder.top(), name.bottom());
    EXPECT_LT(folder.right(), play.left());
    EXPECT_LE(folder.bottom(), s.view->againButton()->geometry().top());
    EXPECT_TRUE(s.view->rect().contains(folder.united(play)));

    s.view->showInFolderButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown,
              QStringList{"file:///tmp/saved%20movies/Vantro%202026-12-30%2021.40.00.mov"});
    spinFor(100);
    EXPECT_TRUE(s.opener->opened.empty());  // the file manager answered: no folder as well

    s.view->playButton()->click();
    ASSERT_EQ(s.opener->opened.size(), 1u);
    EXPECT_EQ(s.opener->opened.front(), QUrl::fromLocalFile(kMovie));
}

// Without a file manager that answers, the movie's folder goes to the desktop's opener.
TEST(SavedMovie, WithoutAFileManagerTheFolderOpens) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    enum class Bus { noFileManager, fileManagerRefuses, unreachable };
    for (Bus kind : {Bus::noFileManager, Bus::fileManagerRefuses, Bus::unreachable}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const QString suffix = QString::number(static_cast<int>(kind));
        QDBusConnection service = bus.connect("file-manager-" + suffix);
        FakeFileManager manager;
        manager.refuses = true;
        if (kind == Bus::fileManagerRefuses) {
            ASSERT_TRUE(service.registerVirtualObject(DesktopFiles::kFileManagerPath, &manager));
            ASSERT_TRUE(service.registerService(DesktopFiles::kFileManagerService));
        }
        SavedScreen s(kind == Bus::unreachable
                          ? QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "gone")
                          : bus.connect("editor-" + suffix));
        s.saved(kMovie);
        s.view->showInFolderButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !s.opener->opened.empty(); }));
        EXPECT_EQ(s.opener->opened, std::vector<QUrl>{QUrl::fromLocalFile("/tmp/saved movies")});
        EXPECT_TRUE(manager.shown.isEmpty());
        if (kind == Bus::fileManagerRefuses) {
            service.unregisterService(DesktopFiles::kFileManagerService);
            service.unregisterObject(DesktopFiles::kFileManagerPath);
        }
    }
}

}  // namespace
}  // namespace vantro::test
