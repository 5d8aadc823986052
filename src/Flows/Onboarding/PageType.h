#pragma once

#include <QString>

#include <string>

namespace vantro {

// The kinds of onboarding page, in the order they are shown.
enum class PageType { first = 0, second = 1, third = 2 };

struct PageTypeTexts {
    static std::string title(PageType type);
    static std::string subtitle(PageType type);
    // The video's base name for the main screen's height (short phones below 812 points); the
    // file is that name with the extension "mov" among the resources.
    static std::string videoName(PageType type);
    static std::string videoName(PageType type, double screenHeight);
    // The button's title while the page is current.
    static std::string buttonText(PageType type);
    // One of these texts in the interface's language.
    static QString translated(const std::string& text);
};

}  // namespace vantro
