/*
 * Builds interface fonts from one family name kept for the whole process. font() first runs the
 * registration, which stores the family of the font files it finds, and falls back to another
 * family if that name is still empty.
 */
#include "Flows/Common/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace vantro {

namespace {

const char* const kLatoFolder = "/usr/share/fonts/truetype/lato/";

QString& standInFamily() {
    static QString family;
    return family;
}

}  // namespace

void Fonts::registerApplicationFonts() {
    static bool registered = false;
    if (registered)
        return;
    // Set before loading, so missing files are not looked for again on later calls.
    registered = true;
    for (const char* file : {"Lato-Semibold.ttf", "Lato-Medium.ttf"}) {
        const QString path = QString(kLatoFolder) + file;
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // With both files present, the family of the last one loaded is kept.
        if (!families.isEmpty())
            standInFamily() = families.first();
    }
}

QFont Fonts::font(const QString& resourceName, double pointSize) {
    registerApplicationFonts();
    QFont font(standInFamily().isEmpty() ? QStringLiteral("DejaVu Sans") : standInFamily());
    // Sizes are in points of the phone screen, which are the window's logical pixels.
    font.setPixelSize(qMax(1, qRound(pointSize)));
    font.setWeight(resourceName.endsWith("SemiBold") ? QFont::DemiBold : QFont::Medium);
    return font;
}

}  // namespace vantro
