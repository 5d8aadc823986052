#pragma once

#include <QWidget>

class QLabel;

namespace vantro {

class MusicImageView;

// The last tile of the strip: "More" opens the full music list.
class TopMusicListCellMore : public QWidget {
    Q_OBJECT
  public:
    TopMusicListCellMore(double itemWidth, double itemHeight, QWidget* parent = nullptr);

    QWidget* const tileView;
    MusicImageView* const iconImageView;
    QLabel* const titleLable;
    const double titleSize;

  signals:
    void tapped();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vantro
