/*
 * Holds the simulated screen size in two variables that start at the defaults; setSize()
 * overwrites both without checking the values.
 */
#include "Platform/MainScreen.h"

namespace vantro {

namespace {
double screenWidth = MainScreen::kDefaultWidth;
double screenHeight = MainScreen::kDefaultHeight;
}  // namespace

double MainScreen::width() {
    return screenWidth;
}
double MainScreen::height() {
    return screenHeight;
}

void MainScreen::setSize(double width, double height) {
    screenWidth = width;
    screenHeight = height;
}

}  // namespace vantro
