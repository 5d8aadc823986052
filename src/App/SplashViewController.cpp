/*
 * Fills its whole area with white through the palette, since a plain child widget paints no
 * background unasked.
 */
#include "App/SplashViewController.h"

#include "Flows/Common/Colors.h"

namespace vantro {

SplashViewController::SplashViewController(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, rgb255(255, 255, 255, 1));
    setPalette(p);
}

}  // namespace vantro
