#pragma once

#include <QLocale>
#include <QString>

namespace vantro {

// The interface's language: Vantro's own translation from the resources' "translations" folder
// ("vantro_de.qm" …) and Qt's for its standard dialogs, picked by the locale's languages (the
// system's: LANGUAGE, LC_ALL, LC_MESSAGES, LANG). English, the language of the sources, needs
// no file.
class Translations {
  public:
    // Replaces the translations installed before; false when Vantro has none for LOCALE.
    static bool install(const QLocale& locale = QLocale::system());
    // Back to the sources' English.
    static void remove();
    // The language the interface speaks ("de"; "en" without a translation), for pages that come
    // in several languages.
    static QString language();
};

}  // namespace vantro
