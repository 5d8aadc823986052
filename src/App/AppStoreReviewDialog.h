#pragma once

#include <QDialog>
#include <QList>

class QPushButton;

namespace vantro {

// The rating prompt: five stars and "Not Now", like a phone's review sheet. A star closes it
// with that rating.
class AppStoreReviewDialog final : public QDialog {
    Q_OBJECT
  public:
    explicit AppStoreReviewDialog(QWidget* parent = nullptr);

    const QList<QPushButton*>& starButtons() const { return stars_; }
    QPushButton* notNowButton() const { return notNow_; }

  signals:
    void rated(int stars);

  private:
    QList<QPushButton*> stars_;
    QPushButton* notNow_ = nullptr;
};

}  // namespace vantro
