#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vantro {

class WindowFrame;

// The application's phone screen of MainScreen's size in points. One root screen (the splash)
// for the whole run; other screens are presented over it, each covering the screen. The
// application draws it inside a desktop window (WindowFrame) that scales it to whatever size the
// user gives the window.
class PhoneWindow final : public QWidget {
    Q_OBJECT

  public:
    // Asked before the window closes; false keeps it open.
    using CloseHandler = std::function<bool()>;

    explicit PhoneWindow(QWidget* parent = nullptr);
    ~PhoneWindow() override;

    void setRootViewController(QWidget* root);
    QWidget* rootViewController() const { return root_; }
    // Shows SCREEN over everything presented so far; COMPLETION runs once it is on screen.
    void present(QWidget* screen, std::function<void()> completion = {});
    void setCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }
    // Puts the screen inside a resizable desktop window that draws it scaled (once; before it is
    // shown). Without it the screen is a window of its own, of its size in points.
    WindowFrame* placeInFrame();
    // The desktop window's first size: this many pixels a point, less when it does not fit.
    void setPreferredScale(double scale) { preferredScale_ = scale; }
    WindowFrame* frame() const { return frame_; }

    void setVisible(bool visible) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab: the controls of the screen on top, in reading order.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QPointer<QWidget> root_;
    CloseHandler closeHandler_;
    WindowFrame* frame_ = nullptr;
    double preferredScale_ = 1;
    bool closing_ = false;
};

}  // namespace vantro
