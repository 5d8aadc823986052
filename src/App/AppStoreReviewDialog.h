#pragma once

#include <QList>
#include <QWidget>

class QPushButton;

namespace vantro {

class AppDialog;

// The rating prompt drawn in the window: five stars and "Not Now", like a phone's review sheet.
// A star closes it with that rating. It lives in its dialog, which goes once answered.
class AppStoreReviewDialog final : public QWidget {
    Q_OBJECT
  public:
    // Over the screen OVER is drawn in; shown at once.
    explicit AppStoreReviewDialog(QWidget* over);

    const QList<QPushButton*>& starButtons() const { return stars_; }
    QPushButton* notNowButton() const { return notNow_; }
    AppDialog* dialog() const { return dialog_; }

  signals:
    void rated(int stars);

  private:
    AppDialog* dialog_ = nullptr;
    QList<QPushButton*> stars_;
    QPushButton* notNow_ = nullptr;
};

}  // namespace vantro
