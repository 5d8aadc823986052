#pragma once

#include <QFont>
#include <QString>

namespace vantro {

// The interface fonts by their resource names ("Gilroy-SemiBold", "Gilroy-Medium"). They map to
// Lato Semibold and Medium from fonts-lato, registered with the application on first use; without
// them the platform's sans-serif stands in at the same weight.
class Fonts {
  public:
    static QFont font(const QString& resourceName, double pointSize);
    static QFont gilroySemiBold(double pointSize) { return font("Gilroy-SemiBold", pointSize); }
    static QFont gilroyMedium(double pointSize) { return font("Gilroy-Medium", pointSize); }
    // Registers the stand-in files; called by font() too. Needs a QGuiApplication.
    static void registerApplicationFonts();
};

}  // namespace vantro
