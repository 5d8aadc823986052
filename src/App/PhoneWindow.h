#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vantro {

// The application's window: a phone screen of MainScreen's size in points. One root screen
// (the splash) for the whole run; other screens are presented over it, each covering the window.
class PhoneWindow final : public QWidget {
    Q_OBJECT

  public:
    // Asked before the window closes; false keeps it open.
    using CloseHandler = std::function<bool()>;

    explicit PhoneWindow(QWidget* parent = nullptr);

    void setRootViewController(QWidget* root);
    QWidget* rootViewController() const { return root_; }
    // Shows SCREEN over everything presented so far; COMPLETION runs once it is on screen.
    void present(QWidget* screen, std::function<void()> completion = {});
    void setCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab: the controls of the screen on top, in reading order.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPointer<QWidget> root_;
    CloseHandler closeHandler_;
};

}  // namespace vantro
