#include "Flows/Onboarding/PageType.h"

#include <QCoreApplication>

#include <QtGlobal>
#include "Platform/MainScreen.h"

namespace vantro {

std::string PageTypeTexts::title(PageType type) {
    switch (type) {
        case PageType::first:
            return QT_TRANSLATE_NOOP("vantro::PageTypeTexts", "Welcome to Vantro!");
        case PageType::second:
            return QT_TRANSLATE_NOOP("vantro::PageTypeTexts", "Make slow motion");
        case PageType::third:
            return QT_TRANSLATE_NOOP("vantro::PageTypeTexts", "Discover modern style");
    }
    return {};
}

std::string PageTypeTexts::subtitle(PageType type) {
    switch (type) {
        case PageType::first:
            return QT_TRANSLATE_NOOP("vantro::PageTypeTexts",
                                     "Are you ready to create something \nawesome?");
        case PageType::second:
            return QT_TRANSLATE_NOOP("vantro::PageTypeTexts", "Change video speed easily");
        case PageType::third:
            return QT_TRANSLATE_NOOP("vantro::PageTypeTexts",
                                     "With the most outstanding \neffects");
    }
    return {};
}

std::string PageTypeTexts::videoName(PageType type) {
    return videoName(type, MainScreen::height());
}

std::string PageTypeTexts::videoName(PageType type, double screenHeight) {
    const std::string prefix =
        screenHeight < 812 ? "8_Plus_8_SE_onboarding_" : "12_12_Max_XS_XR_onboarding_";
    return prefix + std::to_string(static_cast<int>(type) + 1);
}

std::string PageTypeTexts::buttonText(PageType type) {
    return type == PageType::first ? QT_TRANSLATE_NOOP("vantro::PageTypeTexts", "Let’s Go!")
                                   : QT_TRANSLATE_NOOP("vantro::PageTypeTexts", "Next");
}

QString PageTypeTexts::translated(const std::string& text) {
    return QCoreApplication::translate("vantro::PageTypeTexts", text.c_str());
}

}  // namespace vantro
