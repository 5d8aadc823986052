#pragma once

namespace vantro {

// The phone screen the editor window simulates, in points. Every screen-height table looks its
// row up by height(); the window's scale factor never changes these numbers. Main thread.
class MainScreen {
  public:
    static constexpr double kDefaultWidth = 390;
    static constexpr double kDefaultHeight = 844;

    static double width();
    static double height();
    // Set once at start-up (from --screen WxH or the setting), before any view is built.
    static void setSize(double width, double height);
};

}  // namespace vantro
