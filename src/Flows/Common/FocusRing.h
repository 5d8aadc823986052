#pragma once

#include <QPointer>
#include <QWidget>

namespace vantro {

// The ring drawn over the control that has the keyboard focus: a child of that control covering
// it, so it moves, scrolls and goes with it, and never takes a click. A control says how it is
// outlined through its "focusRingShape" ("circle": the largest circle inside it) and
// "focusRingRadius" (corner radius, 8 unless given) properties.
class FocusRing final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 3;

    // Draws the ring over TARGET, or draws none when TARGET is null.
    static void showOn(QWidget* target);
    // The control the ring is drawn over now; null when none.
    static QWidget* target();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit FocusRing(QWidget* parent);
    void follow(QWidget* target);
};

}  // namespace vantro
