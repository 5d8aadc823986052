#pragma once

#include <QLabel>
#include <QTimer>

namespace vantro {

// A short note over the editor that goes away by itself ("This file can't be opened as a
// video"); it never blocks the screen and lets clicks through.
class MessageView final : public QLabel {
    Q_OBJECT

  public:
    explicit MessageView(QWidget* parent = nullptr);

    // Shows TEXT for DURATIONMS, replacing a note already shown.
    void showMessage(const QString& text, int durationMs);

  private:
    void place();
    QTimer hideTimer_;
};

}  // namespace vantro
