#pragma once

#include <QLabel>
#include <QString>

namespace vantro {

// A path shown on one line in the room it gets: a long one keeps its start and its end with "…"
// between, and the whole path is its tooltip (and what a screen reader reads as its
// description).
class PathLabel final : public QLabel {
    Q_OBJECT

  public:
    explicit PathLabel(QWidget* parent = nullptr);

    void setPath(const QString& path);
    const QString& path() const { return path_; }

    // The whole path's width is asked for, and any width will do: the path is elided to fit.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();

    QString path_;
};

}  // namespace vantro
