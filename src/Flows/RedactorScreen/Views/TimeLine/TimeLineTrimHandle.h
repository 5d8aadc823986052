#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace vantro {

// One end of the trim: a grip on the strip that is dragged with the pointer or moved with the
// keyboard (Left and Right by a tenth of a second, Home and End as far as it may go). It only
// reports where the user takes it; the trim decides what is allowed and where it stands.
class TimeLineTrimHandle final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value)
    Q_PROPERTY(QString valueText READ valueText)
  public:
    enum class Edge { start, end };
    static constexpr double kWidth = 14;
    static constexpr double kKeyStepSeconds = 0.1;

    struct Moves {
        // While dragging: the x (strip coordinates) the handle's cut edge is dragged to.
        std::function<void(double x)> dragged;
        // The drag ended, or a key moved the handle by `seconds` (infinite: as far as it goes).
        std::function<void()> released;
        std::function<void(double seconds)> stepped;
        // The position (0 … 1 of the source) and its text, for assistive technology.
        std::function<double()> position;
        std::function<QString()> positionText;
    };

    TimeLineTrimHandle(Edge edge, Moves moves, QWidget* parent);

    Edge edge() const { return edge_; }
    double value() const { return moves_.position ? moves_.position() : 0; }
    QString valueText() const { return moves_.positionText ? moves_.positionText() : QString(); }
    bool isDragging() const { return dragging_; }
    // The strip's left edge in this handle's parent: drag positions are measured from it.
    void setStripX(double x) { stripX_ = x; }
    // Tells assistive technology that the position changed.
    void announceValue();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Where the cut is: the start handle's left edge, the end handle's right edge (the handles
    // lie on what is kept).
    double cutEdge() const;

    Edge edge_;
    Moves moves_;
    double stripX_ = 0;
    bool dragging_ = false;
    double grabOffset_ = 0;  // from the pointer to the cut edge, kept through the drag
};

}  // namespace vantro
