/*
 * Declares a view whose look follows two things: the hub's current video, which hides it, and a
 * stored flag in the view model, which picks the invitation or the plus button. Its measures are
 * kept as constraints that callers can reach through the getters, and changing one of them lays
 * the view out again.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "Core/Lifetime.h"
#include "Flows/Common/Constraint.h"

#include <QLabel>
#include <QPushButton>

namespace Ui {
// The form class sits in the global Ui namespace and shares this view's name, so it is declared
// outside vantro.
class AddVideoView;
}

namespace vantro {

class AnchorLayout;
class AddVideoViewModel;

// Covers the editor while there is no video: the first-use invitation (heading, description,
// wide add button) until a first video was ever loaded, then a large plus button only.
class AddVideoView final : public QWidget {
    Q_OBJECT

  public:
    explicit AddVideoView(std::shared_ptr<AddVideoViewModel> viewModel, QWidget* parent = nullptr);
    // Defined in the source file, since Ui::AddVideoView is incomplete here and ui_ could not
    // delete it.
    ~AddVideoView() override;

    const std::shared_ptr<AddVideoViewModel>& viewModel() const { return viewModel_; }
    QLabel* letsgoLabel() const { return letsgoLabel_; }
    QLabel* discriptionLabel() const { return discriptionLabel_; }
    QLabel* addFromPhotoLabel() const { return addFromPhotoLabel_; }
    QPushButton* addPlusButton() const { return addPlusButton_; }
    QPushButton* addFromPhotoButton() const { return addFromPhotoButton_; }
    QLabel* plusImageView() const { return plusImageView_; }
    const ConstraintRef& letsgoTop() const { return letsgoTop_; }
    const ConstraintRef& letsgoBottom() const { return letsgoBottom_; }
    const ConstraintRef& addFromPhotoButtonTop() const { return addFromPhotoButtonTop_; }
    const ConstraintRef& addFromPhotoPlusWidth() const { return addFromPhotoPlusWidth_; }
    const ConstraintRef& addFromPhotoButtonWidth() const { return addFromPhotoButtonWidth_; }
    const ConstraintRef& addFromPhotoButtonHeight() const { return addFromPhotoButtonHeight_; }
    const ConstraintRef& addButtonTop() const { return addButtonTop_; }
    const ConstraintRef& addButtonWidth() const { return addButtonWidth_; }
    double addFromPhotoButtonCorner() const { return addFromPhotoButtonCorner_; }

  public slots:
    void addPhoto();

  private:
    void applyTable();
    void layOut();
    void refreshLook();
    void drawImages();

    std::shared_ptr<AddVideoViewModel> viewModel_;
    std::unique_ptr<Ui::AddVideoView> ui_;
    // These widgets belong to the Qt object tree, not to this class; a QPointer turns null when
    // its widget is destroyed.
    QPointer<QLabel> letsgoLabel_;
    QPointer<QLabel> discriptionLabel_;
    QPointer<QLabel> addFromPhotoLabel_;
    QPointer<QPushButton> addPlusButton_;
    QPointer<QPushButton> addFromPhotoButton_;
    QPointer<QLabel> plusImageView_;
    // Created in the constructor from the form's geometry, so they are not null once it has
    // finished.
    ConstraintRef letsgoTop_, letsgoBottom_, addFromPhotoButtonTop_, addFromPhotoPlusWidth_,
        addFromPhotoButtonWidth_, addFromPhotoButtonHeight_, addButtonTop_, addButtonWidth_;
    double addFromPhotoButtonCorner_ = 0;
    QSize letsgoSize_, descriptionSize_;  // as the interface file has them
    AnchorLayout* layout_ = nullptr;
    // Declared last and so destroyed first, before the members that the video binding made with it
    // reads.
    Lifetime lifetime_;
};

}  // namespace vantro
