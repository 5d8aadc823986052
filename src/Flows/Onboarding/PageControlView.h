#pragma once

#include <QWidget>

#include <memory>

#include "Core/Lifetime.h"
#include "Flows/Common/Constraint.h"

namespace Ui {
class PageControlView;
}
class QLabel;
class QPushButton;

namespace vantro {

class PaggingViewControllerModel;

// The pager's one large button (content from PageControlView.ui): it shows the model's button
// text and moves the model on. Clear background.
class PageControlView final : public QWidget {
    Q_OBJECT
  public:
    explicit PageControlView(PaggingViewControllerModel& viewModel, QWidget* parent = nullptr);
    ~PageControlView() override;

    QPushButton* button() const;
    QLabel* buttonLabel() const;
    const ConstraintRef& buttonWidth() const { return buttonWidth_; }
    const ConstraintRef& buttonHeight() const { return buttonHeight_; }
    double buttonCornerRadius() const { return buttonCornerRadius_; }

  private slots:
    void buttonTap(bool checked);

  private:
    void setup();

    PaggingViewControllerModel& viewModel_;
    std::unique_ptr<Ui::PageControlView> ui_;
    ConstraintRef buttonWidth_;
    ConstraintRef buttonHeight_;
    double buttonCornerRadius_ = 0;
    Lifetime lifetime_;
};

}  // namespace vantro
