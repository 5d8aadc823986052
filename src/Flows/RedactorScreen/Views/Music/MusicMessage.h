#pragma once

#include <QString>

class QWidget;

namespace vantro {

// A short note over the top of a music view ("could not be downloaded"): it does not take the
// focus or block anything, and fades out by itself. A new note replaces the one showing.
class MusicMessage {
  public:
    static constexpr int kShownMs = 2600;

    static void show(QWidget* host, const QString& text);
    // The note HOST shows now; empty when there is none.
    static QString shownText(const QWidget* host);
};

}  // namespace vantro
