#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vantro {

// Runs an action once, in the event loop's turn after a top-level widget's window was first
// exposed (and so painted): work that must not delay the first picture starts then. Should no
// exposure come within a second, the action runs anyway. Main thread.
class FirstPaint final : public QObject {
  public:
    static void then(QWidget* topLevel, std::function<void()> action);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit FirstPaint(std::function<void()> action);
    void run();

    std::function<void()> action_;
    bool queued_ = false;
};

}  // namespace vantro
