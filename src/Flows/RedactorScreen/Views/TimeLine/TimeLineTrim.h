#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "Core/Lifetime.h"
#include "Core/TrimRange.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineTrimHandle.h"

namespace vantro {

class VideoTimeLineLayer;

// The trim on the strip: a handle at each end of what is kept, the parts cut away shaded. The
// handles show the hub's trim (also after an undo); a drag or a key asks for a new one through
// the hub when it ends, and the engine decides. At least TrimRange::kMinimumSeconds stay between
// the handles. This widget is the shade; it lets every pointer event through to the strip.
class TimeLineTrim final : public QWidget {
    Q_OBJECT
  public:
    explicit TimeLineTrim(VideoTimeLineLayer* strip);
    ~TimeLineTrim() override;

    TimeLineTrimHandle* startHandle() const { return start_; }
    TimeLineTrimHandle* endHandle() const { return end_; }
    // What the handles show, 0 … 1 of the source (while dragging, where they are dragged to).
    double startPosition() const { return startPosition_; }
    double endPosition() const { return endPosition_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    double durationSeconds() const;
    double minimumSpan() const;
    void showTrim(const std::optional<TrimRange>& trim);
    void dragTo(bool start, double x);
    void step(bool start, double seconds);
    void ask();
    void follow();
    QString positionText(double position) const;

    QPointer<VideoTimeLineLayer> strip_;
    QPointer<QWidget> timeLine_;
    QPointer<TimeLineTrimHandle> start_;
    QPointer<TimeLineTrimHandle> end_;
    double startPosition_ = 0;
    double endPosition_ = 1;
    bool moved_ = false;  // a handle was moved since it was taken
    Lifetime lifetime_;
};

}  // namespace vantro
