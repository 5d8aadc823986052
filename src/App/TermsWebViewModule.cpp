#include "App/TermsWebViewModule.h"

#include <QLibrary>
#include <QWidget>
#include <QtGlobal>

#include "App/ModulePath.h"

namespace vantro {
namespace {

constexpr const char* kModuleName = "libvantro_terms_view.so";
using MakeView = QWidget* (*)(QWidget*);

struct Loaded {
    MakeView make = nullptr;
    QString error;
};

Loaded load() {
    QLibrary library(TermsWebViewModule::modulePath());
    // The module stays loaded for the process's life: its views and Chromium's threads use it.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return {nullptr, library.errorString()};
    auto make = reinterpret_cast<MakeView>(library.resolve("vantroMakeTermsWebView"));
    if (!make)
        return {nullptr, library.errorString()};
    return {make, {}};
}

// Qt WebEngine loaded into a running application says it would rather have been set up before it
// (the shared OpenGL context); the module sets it up itself, so those lines are not passed on.
QtMessageHandler passedOn = nullptr;

void withoutLateSetUpNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains("initialized from a plugin") ||
        text.contains("AA_ShareOpenGLContexts must be set"))
        return;
    if (passedOn)
        passedOn(type, context, text);
}

const Loaded& loaded() {
    static const Loaded module = load();
    return module;
}

}  // namespace

QString TermsWebViewModule::modulePath() {
    return vantro::modulePath(kModuleName);
}

QWidget* TermsWebViewModule::makeView(QWidget* parent) {
    static bool first = true;
    if (first)
        passedOn = qInstallMessageHandler(withoutLateSetUpNotes);
    const Loaded& module = loaded();
    QWidget* view = module.make ? module.make(parent) : nullptr;
    if (first)
        qInstallMessageHandler(passedOn);
    first = false;
    return view;
}

QString TermsWebViewModule::error() {
    return loaded().error;
}

}  // namespace vantro
