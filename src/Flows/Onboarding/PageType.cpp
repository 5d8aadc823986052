/*
 * Maps each onboarding page to its fixed texts and to the name of its video, without keeping any
 * state.
 */
#include "Flows/Onboarding/PageType.h"

#include "Platform/MainScreen.h"

namespace vantro {

std::string PageTypeTexts::title(PageType type) {
    switch (type) {
        case PageType::first:
            return "Welcome to Vantro!";
        case PageType::second:
            return "Make slow motion";
        case PageType::third:
            return "Discover modern style";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer; the
    // caller then gets an empty string.
    return {};
}

std::string PageTypeTexts::subtitle(PageType type) {
    switch (type) {
        case PageType::first:
            return "Are you ready to create something \nawesome?";
        case PageType::second:
            return "Change video speed easily";
        case PageType::third:
            return "With the most outstanding \neffects";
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
    return type == PageType::first ? "Let\u2019s Go!" : "Next";
}

}  // namespace vantro
