#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedReadout.h"

#include <QTimer>

#include "Core/RedactorMediator.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/CircularSlider.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModel.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModelImpl.h"

namespace vantro {

SpeedReadout::SpeedReadout(std::shared_ptr<SpeedControlsViewModel> viewModel,
                           CircularSlider* slider, QWidget* parent)
    : QLabel(parent), viewModel_(std::move(viewModel)), linger_(new QTimer(this)) {
    setObjectName("speedReadout");
    setAlignment(Qt::AlignCenter);
    setFont(Fonts::gilroySemiBold(15));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, rgb255(40, 38, 56));
    setPalette(p);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    linger_->setSingleShot(true);
    linger_->setInterval(kLingerMs);
    connect(linger_, &QTimer::timeout, this, &QWidget::hide);
    // Only the user's moves: a dial put back at rest shows nothing.
    connect(slider, &CircularSlider::valueChanged, this, [this, slider] {
        showFactor(SpeedControlsViewModelImpl::speedFactor(slider->value()), true);
    });
    auto& hub = *viewModel_->redactorMediator();
    hub.startSpeedApplying.bind(lifetime_, true, {kNew},
                                [this](const std::optional<double>& factor, auto) {
                                    if (factor)
                                        showFactor(*factor, false);
                                });
    hub.endSpeedApplying.bind(lifetime_, true, {kNew},
                              [this](const std::optional<double>& factor, auto) {
                                  if (factor)
                                      showFactor(*factor, true);
                              });
}

QString SpeedReadout::format(double factor) {
    return QString::number(factor, 'f', 2) + QChar(0x00d7);
}

void SpeedReadout::showFactor(double factor, bool linger) {
    setText(format(factor));
    show();
    raise();
    if (linger)
        linger_->start();
    else
        linger_->stop();
}

}  // namespace vantro
