// The terms page's web view, in a module of its own: Qt WebEngine (and the hundred libraries it
// brings) is loaded only when the terms page is first opened, not at every start of the editor.

#include <QWebEngineView>

namespace QtWebEngineCore {
// Qt WebEngine's own set-up (the shared OpenGL context its views draw with), run by the library
// only when it is loaded before the application object exists.
void initialize();
}  // namespace QtWebEngineCore

extern "C" __attribute__((visibility("default"))) QWidget* vantroMakeTermsWebView(QWidget* parent) {
    static const bool initialized = [] {
        QtWebEngineCore::initialize();
        return true;
    }();
    (void)initialized;
    return new QWebEngineView(parent);
}
