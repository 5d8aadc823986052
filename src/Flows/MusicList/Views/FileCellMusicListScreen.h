#pragma once

#include <QWidget>

class QLabel;

namespace vantro {

class MusicImageView;

// The first row of the music list: "From a file…" picks an audio file from disk.
class FileCellMusicListScreen : public QWidget {
    Q_OBJECT
  public:
    explicit FileCellMusicListScreen(QWidget* parent = nullptr);

    MusicImageView* const icon;
    QLabel* const nameLabel;
    QLabel* const kindsLabel;

  signals:
    void tapped();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vantro
