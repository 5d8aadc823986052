#include "App/PoliticsTermController.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include "App/PoliticsTermNavigationController.h"
#include "App/TermsWebViewModule.h"
#include "App/TextSettings.h"
#include "App/Translations.h"
#include "Core/Console.h"
#include "Core/Resources.h"
#include "Platform/MainScreen.h"

namespace vantro {

PoliticsTermController::PoliticsTermController() : QWidget(nullptr) {
    setObjectName("PoliticsTermController");
    loadView();
}

PoliticsTermController::~PoliticsTermController() = default;

void PoliticsTermController::prepareWebEngine() {
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        return;
    QByteArray flags;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        flags += "--disable-gpu --disable-gpu-compositing";
    if (::geteuid() == 0)
        flags += flags.isEmpty() ? "--no-sandbox" : " --no-sandbox";
    if (!flags.isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

std::string PoliticsTermController::defaultTermsURL() {
    // This names a folder; requestURL turns it into the index.html inside.
    return QUrl::fromLocalFile(QString::fromStdString(resourcesDirectory() + "/terms/"))
        .toString()
        .toStdString();
}

std::string PoliticsTermController::termsURL() {
    std::string address = TextSettings::stringValue(kTermsURLKey);
    return address.empty() ? defaultTermsURL() : address;
}

std::optional<QUrl> PoliticsTermController::requestURL(const std::string& text) {
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    if (url.isLocalFile()) {
        // As a web server answers for a folder: its index page, in the interface's language.
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir())
            return QUrl::fromLocalFile(folderPage(path, Translations::language()));
        return url;
    }
    if ((url.scheme() == "https" || url.scheme() == "http") && !url.host().isEmpty())
        return url;
    return std::nullopt;
}

QString PoliticsTermController::folderPage(const QString& folder, const QString& language) {
    const QDir dir(folder);
    const QString translated = dir.filePath("index_" + language + ".html");
    if (language != "en" && QFileInfo(translated).isFile())
        return translated;
    return dir.filePath("index.html");
}

void PoliticsTermController::loadView() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    wkWebView_ = TermsWebViewModule::makeView(this);
    if (!wkWebView_) {
        const QString reason = TermsWebViewModule::error();
        consoleLog("The terms page cannot be shown: " + reason.toStdString());
        auto* note = new QLabel(tr("The terms page cannot be shown here."), this);
        note->setAlignment(Qt::AlignCenter);
        note->setWordWrap(true);
        layout->addWidget(note);
        return;
    }
    layout->addWidget(wkWebView_);
    connect(wkWebView_, SIGNAL(loadFinished(bool)), this, SLOT(webViewDidFinish(bool)));
}

void PoliticsTermController::webViewDidFinish(bool) {
    const QString title = wkWebView_->property("title").toString();
    const QUrl url = wkWebView_->property("url").toUrl();
    // The engine stands the address in for a page without a title: that is no title.
    setWindowTitle(title == url.toString() || title == url.toDisplayString() ? QString() : title);
}

void PoliticsTermController::viewDidLoad() {
    if (auto* navigation = navigationController())
        navigation->setLeftBarButton(tr("Done"), [this] { close(); });
    const std::string address = termsURL_ ? *termsURL_ : termsURL();
    const auto url = requestURL(address);
    if (!url) {
        consoleLog("The terms address \"" + address + "\" is not an http(s) or file address");
        return;
    }
    loadedURL_ = *url;
    if (wkWebView_)
        wkWebView_->setProperty("url", *url);
}

PoliticsTermNavigationController* PoliticsTermController::navigationController() const {
    // Null when the page stands alone or under another kind of parent, which is why the callers
    // test it.
    return qobject_cast<PoliticsTermNavigationController*>(parentWidget());
}

PoliticsTermNavigationController* PoliticsTermController::present(QWidget* presenter) {
    auto* page = new PoliticsTermController;
    // The navigation controller makes the page its child, so the page is deleted along with it.
    auto* navigation = new PoliticsTermNavigationController(page);
    navigation->presentOver(presenter, true);
    return navigation;
}

PoliticsTermNavigationController* PoliticsTermController::presentWindow(QWidget* owner) {
    auto* page = new PoliticsTermController;
    auto* navigation = new PoliticsTermNavigationController(page);
    navigation->setParent(owner, Qt::Window);
    navigation->setWindowTitle(tr("Vantro: terms of use"));
    navigation->resize(static_cast<int>(MainScreen::width()),
                       static_cast<int>(MainScreen::height()));
    navigation->show();
    return navigation;
}

// Hides QWidget::close for calls through this class, and does nothing when the page has no
// navigation controller.
void PoliticsTermController::close() {
    if (auto* navigation = navigationController())
        navigation->dismiss(true);
}

void PoliticsTermController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come each time the page reappears, but the load happens once, so an address set
    // after the first show has no effect.
    if (!loaded_) {
        loaded_ = true;
        viewDidLoad();
    }
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false);
}

void PoliticsTermController::hideEvent(QHideEvent* event) {
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    QWidget::hideEvent(event);
}

}  // namespace vantro
