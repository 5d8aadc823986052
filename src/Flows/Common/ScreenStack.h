#pragma once

class QWidget;

namespace vantro {

// Screens presented over the editor (the music list, the onboarding, the terms page) take the
// keyboard with them: the keys of the screens under them stay quiet while they are up.

// Marks SCREEN as presented over whatever it covers.
void markPresentedScreen(QWidget* screen);

// Whether WIDGET belongs to the screen on top: no presented screen is up inside its own screen,
// and none covers its screen from above.
bool isOnTopScreen(const QWidget* widget);

}  // namespace vantro
