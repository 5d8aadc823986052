#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"

#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedFaceContainer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedLayersContainer.h"

namespace vantro {

SpeedControlsView::SpeedControlsView(std::shared_ptr<SpeedControlsViewModel> viewModel,
                                     QWidget* parent)
    : QWidget(parent),
      viewModel_(std::move(viewModel)),
      // Where the bottom controls are short for their width (568 and 736 points) the face is
      // smaller, so that its lowest labels end above the tabs.
      speedFaceSize_(screenValue<double>({{568, 330}, {736, 355}}, 375)),
      speedControlSize_(screenValue<double>({{568, 164}, {736, 186}}, 196)),
      speedFaceContainer_(new SpeedFaceContainer),
      faceImageView_(new QLabel),
      layersContainer_(new SpeedLayersContainer(viewModel_)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The face's words are drawn in the interface's language, where the artwork has them.
    faceImageView_->setPixmap(ControlImages::pixmap(
        "speedometerFace", QSizeF(speedFaceSize_, speedFaceSize_), faceTexts()));
    faceImageView_->setScaledContents(true);
    faceImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* faceLayout = new AnchorLayout(speedFaceContainer_);
    faceLayout->addWidget(faceImageView_, Anchors::pinAll());

    auto* layout = new AnchorLayout(this);
    layout->addWidget(
        speedFaceContainer_,
        Anchors().withCenterX().withCenterY().withWidth(speedFaceSize_).withHeight(speedFaceSize_));
    layout->addWidget(layersContainer_, Anchors()
                                            .withCenterX()
                                            .withCenterY(-5)
                                            .withWidth(speedControlSize_)
                                            .withHeight(speedControlSize_));
}

ControlImages::Texts SpeedControlsView::faceTexts() {
    return {{"slower", tr("slower")}, {"faster", tr("faster")}};
}

}  // namespace vantro
