// The terms page's web view, in a module of its own: Qt WebEngine (and the hundred libraries it
// brings) is loaded only when the terms page is first opened, not at every start of the editor.

#include <QWebEngineView>

extern "C" __attribute__((visibility("default"))) QWidget* vantroMakeTermsWebView(QWidget* parent) {
    return new QWebEngineView(parent);
}
