#include "App/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QString>
#include <QTranslator>

#include "Core/Resources.h"

namespace vantro {
namespace {

QPointer<QTranslator>& ownTranslator() {
    static QPointer<QTranslator> translator;
    return translator;
}

QPointer<QTranslator>& qtTranslator() {
    static QPointer<QTranslator> translator;
    return translator;
}

}  // namespace

void Translations::remove() {
    for (QPointer<QTranslator>* t : {&ownTranslator(), &qtTranslator()}) {
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete t->data();
        }
    }
}

QString Translations::language() {
    QTranslator* own = ownTranslator();
    if (!own || own->language().isEmpty())
        return QStringLiteral("en");
    // "de_DE" names the language and the country it was written for.
    return own->language().section(u'_', 0, 0).section(u'-', 0, 0).toLower();
}

bool Translations::install(const QLocale& locale) {
    remove();
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString folder = QString::fromStdString(resourcesDirectory()) + "/translations";
    auto* own = new QTranslator(app);
    const bool found = own->load(locale, "vantro", "_", folder);
    if (found) {
        QCoreApplication::installTranslator(own);
        ownTranslator() = own;
    } else {
        delete own;
    }
    auto* qt = new QTranslator(app);
    if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        qtTranslator() = qt;
    } else {
        delete qt;
    }
    return found;
}

}  // namespace vantro
