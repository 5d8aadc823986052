#pragma once

namespace vantro {

// The onboarding's metrics for the main screen's height; heights not in the table use the 812
// column.
struct OnboardingSizes {
    double titleTop = 90;
    double titleFontSize = 30;
    double subtitleFontSize = 20;
    double buttonLabelFontSize = 18;
    double buttonWidth = 272;
    double buttonHeight = 50;
    double buttonBarBottom = 70;

    static OnboardingSizes current();
};

}  // namespace vantro
