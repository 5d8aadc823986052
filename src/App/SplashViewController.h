#pragma once

#include <QWidget>

namespace vantro {

// The window's root for the whole run: plain white; every other screen is presented over it.
class SplashViewController final : public QWidget {
    Q_OBJECT

  public:
    explicit SplashViewController(QWidget* parent = nullptr);
    bool prefersStatusBarHidden() const { return true; }
};

}  // namespace vantro
