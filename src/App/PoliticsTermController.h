#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>
#include <string>

namespace vantro {

class PoliticsTermNavigationController;

// The terms page: a web view showing the page at the setting "termsURL" (by default the terms
// installed with the application, file://…/resources/terms/), titled by the loaded page, with
// "Done" on the left of its navigation bar. The bar is shown only while the page is.
class PoliticsTermController final : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kTermsURLKey = "termsURL";

    PoliticsTermController();
    ~PoliticsTermController() override;

    // The web view (a QWebEngineView from the terms module); null when the module could not be
    // loaded, and the page says so instead.
    QWidget* wkWebView() const { return wkWebView_; }

    // Before the application object exists: Chromium needs no GPU process on the offscreen platform
    // and no sandbox when run as root (it refuses to start otherwise). Flags set in
    // QTWEBENGINE_CHROMIUM_FLAGS are left as they are.
    static void prepareWebEngine();

    // The page's address: the setting, else the installed terms.
    static std::string termsURL();
    static std::string defaultTermsURL();
    // The address to load for TEXT: http(s) or file only; a local folder loads its page in the
    // interface's language (index_de.html …), else its index.html. None when the text is not
    // such an address.
    static std::optional<QUrl> requestURL(const std::string& text);
    // The page of FOLDER in LANGUAGE ("de"): index_LANGUAGE.html when the folder has it, else
    // index.html.
    static QString folderPage(const QString& folder, const QString& language);

    // Loads ADDRESS instead of the setting (tests, the tour). Before the view is shown.
    void setTermsURL(std::string address) { termsURL_ = std::move(address); }
    // What was asked for the last load; empty when nothing could be loaded.
    const QUrl& loadedURL() const { return loadedURL_; }

    // Wraps a new terms page in its navigation controller, presents it over PRESENTER (full
    // screen, animated) and returns the controller.
    static PoliticsTermNavigationController* present(QWidget* presenter);
    // The same in a window of its own beside OWNER (from a dialog, which would cover the page).
    static PoliticsTermNavigationController* presentWindow(QWidget* owner);

    PoliticsTermNavigationController* navigationController() const;
    // "Done": dismisses the page, animated.
    void close();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private slots:
    void webViewDidFinish(bool ok);

  private:
    void loadView();
    void viewDidLoad();

    QWidget* wkWebView_ = nullptr;
    std::optional<std::string> termsURL_;
    QUrl loadedURL_;
    bool loaded_ = false;
};

}  // namespace vantro
