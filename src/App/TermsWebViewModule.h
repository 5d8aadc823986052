#pragma once

#include <QString>

class QWidget;

namespace vantro {

// Opens the terms page's web view module on first use and makes its views. The module links Qt
// WebEngine, which the editor does not load at start. Main thread.
class TermsWebViewModule final {
  public:
    // A web view (a QWebEngineView, used through its properties and signals) under PARENT, or
    // null when the module cannot be loaded; error() then says why.
    static QWidget* makeView(QWidget* parent);
    static QString error();
    // Where the module is looked for (see modulePath()).
    static QString modulePath();
};

}  // namespace vantro
