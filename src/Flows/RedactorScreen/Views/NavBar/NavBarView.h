#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include <memory>

#include "Core/Lifetime.h"
#include "Flows/Common/Constraint.h"

class QGraphicsDropShadowEffect;
#include <QLabel>
#include <QPushButton>

namespace Ui {
class NavBarView;
}

namespace vantro {

class NavBarViewModel;

// The editor's top bar: back on the left, save on the right. Its look follows the hub's video and
// saving state; its height (by screen) is what the editor gives it.
class NavBarView final : public QWidget {
    Q_OBJECT

  public:
    explicit NavBarView(std::shared_ptr<NavBarViewModel> viewModel, QWidget* parent = nullptr);
    ~NavBarView() override;

    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* backButton() const { return backButton_; }
    QLabel* backImageView() const { return backImageView_; }
    QLabel* saveImageView() const { return saveImageView_; }
    const std::shared_ptr<NavBarViewModel>& viewModel() const { return viewModel_; }
    const ConstraintRef& buttonsWidth() const { return buttonsWidth_; }
    const ConstraintRef& buttonsHeight() const { return buttonsHeight_; }
    double height() const { return height_; }

    double saveIconOpacity() const { return saveIconOpacity_; }
    // The back icon's shadow opacity (0 on the saved screen).
    double backShadowOpacity() const;

  public slots:
    void back();
    void save();

  public:
    // What the save button does instead of saving at once (the editor opens its export sheet).
    void setSaveRequest(std::function<void()> request) { saveRequest_ = std::move(request); }

  private:
    void bind();
    void refresh();
    void drawIcons();

    std::unique_ptr<Ui::NavBarView> ui_;
    std::function<void()> saveRequest_;
    QPointer<QPushButton> saveButton_;
    QPointer<QPushButton> backButton_;
    QPointer<QLabel> backImageView_;
    QPointer<QLabel> saveImageView_;
    std::shared_ptr<NavBarViewModel> viewModel_;
    ConstraintRef buttonsWidth_;
    ConstraintRef buttonsHeight_;
    double height_ = 88;
    double saveIconOpacity_ = 1;
    QGraphicsDropShadowEffect* backShadow_;
    QGraphicsDropShadowEffect* saveShadow_;
    Lifetime lifetime_;
};

}  // namespace vantro
