#pragma once

#include <QString>
#include <QWidget>

namespace vantro {

// An interface image of the music views, drawn from its SVG (interface/music/NAME.svg) at
// whatever size the widget has, so it stays sharp at any window scale. Empty name: nothing.
class MusicImageView : public QWidget {
    Q_OBJECT
  public:
    explicit MusicImageView(QWidget* parent = nullptr);

    void setImageName(const QString& name);
    const QString& imageName() const { return name_; }

    // The file of image NAME; empty when the application has no such image.
    static QString imagePath(const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString name_;
};

}  // namespace vantro
