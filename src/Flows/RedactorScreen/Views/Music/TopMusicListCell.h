#pragma once

#include <QWidget>
#include <memory>

#include "Core/Lifetime.h"
#include "Music/SoundState.h"

class QLabel;

namespace vantro {

class CircularProgressView;
class MusicImageView;
class Sound;

// One track tile of the strip: a light square with the state's icon (or the download ring),
// framed in black while it is the applied track, and the title below.
class TopMusicListCell : public QWidget {
    Q_OBJECT
  public:
    TopMusicListCell(double itemWidth, double itemHeight, QWidget* parent = nullptr);

    std::shared_ptr<Sound> sound;
    double titleSize;
    QWidget* const tileView;
    MusicImageView* const iconImageView;
    QLabel* const titleLabel;
    CircularProgressView* const progress;

    // Shows `sound` and observes its state and progress.
    void configure();
    void renderState(SoundState state);
    void setActiveLook(bool active);
    // Drops the observations of the shown track and shows nothing.
    void prepareForReuse();

    // Whether the tile has the black frame of the applied track.
    bool hasActiveFrame() const { return borderBlack_; }

  signals:
    void tapped();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setBorder(bool black);
    void describe(SoundState state);

    Lifetime observations_;
    bool borderDrawn_ = false;
    bool borderBlack_ = false;
};

}  // namespace vantro
