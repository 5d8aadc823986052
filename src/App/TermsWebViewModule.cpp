#include "App/TermsWebViewModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

#ifndef VANTRO_INSTALLED_MODULES_DIR
#define VANTRO_INSTALLED_MODULES_DIR "../lib/vantro"
#endif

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

const Loaded& loaded() {
    static const Loaded module = load();
    return module;
}

}  // namespace

QString TermsWebViewModule::modulePath() {
    const QDir programs(QCoreApplication::applicationDirPath());
    // An installed program (bin/ beside lib/vantro/), then a build tree's programs and tests
    // (build/<preset>/src/App/vantro, build/<preset>/tests/App/…).
    for (const char* folder : {VANTRO_INSTALLED_MODULES_DIR, "../../lib/vantro"}) {
        const QString candidate = programs.filePath(QString(folder) + "/" + kModuleName);
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return programs.filePath(QString(VANTRO_INSTALLED_MODULES_DIR) + "/" + kModuleName);
}

QWidget* TermsWebViewModule::makeView(QWidget* parent) {
    const Loaded& module = loaded();
    return module.make ? module.make(parent) : nullptr;
}

QString TermsWebViewModule::error() {
    return loaded().error;
}

}  // namespace vantro
