#pragma once

#include <QString>
#include <QWidget>

namespace vantro {

class MusicImageView;

// The small round icon left of a volume slider: its "on" image while the volume is above 0, its
// "off" image at 0.
class IconSliderMusicView : public QWidget {
    Q_OBJECT
  public:
    IconSliderMusicView(QString icOn, QString icOff, bool showsOn, QWidget* parent = nullptr);

    const QString icOn;
    const QString icOff;
    MusicImageView* const imageView;

    void showOn(bool on);
    bool showsOn() const { return on_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool on_;
};

}  // namespace vantro
