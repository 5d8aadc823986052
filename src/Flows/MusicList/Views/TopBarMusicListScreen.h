#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace vantro {

// The music list's bar: "Choose music" and the close control at the top right.
class TopBarMusicListScreen : public QWidget {
    Q_OBJECT
  public:
    explicit TopBarMusicListScreen(QWidget* parent = nullptr);

    std::function<void()> tappedCloseButton;
    QLabel* const title;
    QPushButton* const closeButton;
    double closeBtnTop = 24;
    double closeBtnRight = 9;

    void tapOnClose();
};

}  // namespace vantro
