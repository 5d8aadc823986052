#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SliderLayer.h"
#include <QLocale>

#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/CircularSlider.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModel.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModelImpl.h"

namespace vantro {

SliderLayer::SliderLayer(std::shared_ptr<SpeedControlsViewModel> viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), slider_(new CircularSlider(this)) {
    connect(slider_, &CircularSlider::valueChanged, this, [this] {
        listener();
        describeValue();
    });
    startAngle_ = slider_->thumbAngle();
    // A value set from here reaches the model as a user's would: what the dial shows at rest is
    // what a hold applies.
    viewModel_->newSliderValue().bind(lifetime_, true, {kInitial, kNew},
                                      [this](double value, auto) {
                                          slider_->setValue(value);
                                          listener();
                                          describeValue();
                                      });
}

void SliderLayer::describeValue() {
    const double factor = SpeedControlsViewModelImpl::speedFactor(slider_->value());
    slider_->setValueText(tr("%1×").arg(QLocale().toString(factor, 'f', 2)));
}

void SliderLayer::resizeEvent(QResizeEvent*) {
    slider_->setGeometry(rect());
}

void SliderLayer::listener() {
    viewModel_->sliderValueChanged(slider_->thumbAngle() - startAngle_, slider_->value());
}

}  // namespace vantro
