#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace vantro {

// The navigation controller the terms page is presented in: a bar with the page's title and a
// "Done" button on the left, over the page. Presented full screen over a window, sliding up;
// dismissed sliding down, then deleted. Main thread.
class PoliticsTermNavigationController final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kBarHeight = 44;
    static constexpr int kAnimationMs = 300;

    // Takes ROOT as its root controller.
    explicit PoliticsTermNavigationController(QWidget* root);

    QWidget* rootController() const { return root_; }
    QWidget* navigationBar() const { return bar_; }
    QPushButton* leftBarButton() const { return done_; }
    QLabel* titleLabel() const { return title_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden);
    void setLeftBarButton(const QString& title, std::function<void()> action);

    // Fills PRESENTER's window and stays on top of it.
    void presentOver(QWidget* presenter, bool animated);
    void dismiss(bool animated);

  signals:
    void dismissed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layOut();
    void showTitle();

    QWidget* root_;
    QWidget* bar_;
    QLabel* title_;
    QPushButton* done_;
    std::function<void()> doneAction_;
    bool barHidden_ = true;
    bool dismissing_ = false;
};

}  // namespace vantro
