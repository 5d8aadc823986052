#include "App/ModulePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef VANTRO_INSTALLED_MODULES_DIR
#define VANTRO_INSTALLED_MODULES_DIR "../lib/vantro"
#endif

namespace vantro {

QString modulePath(const QString& fileName) {
    const QDir programs(QCoreApplication::applicationDirPath());
    // An installed program (bin/ beside lib/vantro/), then a build tree's programs and tests
    // (build/<preset>/src/App/vantro, build/<preset>/tests/App/…).
    for (const char* folder : {VANTRO_INSTALLED_MODULES_DIR, "../../lib/vantro"}) {
        const QString candidate = programs.filePath(QString(folder) + "/" + fileName);
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return programs.filePath(QString(VANTRO_INSTALLED_MODULES_DIR) + "/" + fileName);
}

}  // namespace vantro
