#include "Flows/RedactorScreen/Views/TimeLine/TimeLineClock.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "Core/RedactorMediator.h"
#include "Engine/PlayersManager.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"

namespace vantro {

TimeLineClock::TimeLineClock(std::shared_ptr<VideoTimeLineViewModel> model, QWidget* parent)
    : QLabel(parent), model_(std::move(model)) {
    setObjectName("timeLineClock");
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFont(Fonts::gilroySemiBold(10));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, rgb255(142, 142, 147));
    setPalette(p);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Time in the edited video"));
    auto hub = model_->redactorMediator();
    model_->playersManager()->playerProgress().bind(lifetime_, true, {kNew},
                                                    [this](double, auto) { refresh(); });
    // A new item follows every change of the speeds or the trim.
    hub->needUpdatePlayerItem.bind(lifetime_, true, {kNew},
                                   [this](const auto&, auto) { refresh(); });
    hub->trim.bind(lifetime_, true, {kNew}, [this](const auto&, auto) { refresh(); });
    hub->videoAsset.bind(lifetime_, true, {kInitial, kNew}, [this](const auto&, auto) {
        refresh();
        setVisible(model_->redactorMediator()->videoAsset.value() &&
                   !model_->redactorMediator()->isSaved.value().has_value());
    });
    hub->isSaved.bind(lifetime_, true, {kNew}, [this](const std::optional<bool>& saved, auto) {
        setVisible(model_->redactorMediator()->videoAsset.value() && !saved.has_value());
    });
}

QString TimeLineClock::format(double seconds) {
    const auto tenths = static_cast<long long>(std::floor(std::max(0.0, seconds) * 10 + 1e-6));
    const long long minutes = tenths / 600;
    const long long secs = (tenths / 10) % 60;
    return QString("%1:%2%3%4")
        .arg(minutes)
        .arg(secs, 2, 10, QChar('0'))
        .arg(QLocale().decimalPoint())
        .arg(tenths % 10);
}

void TimeLineClock::refresh() {
    const bool loaded = model_->redactorMediator()->videoAsset.value() != nullptr;
    const auto& players = *model_->playersManager();
    const QString now = loaded ? tr("%1 / %2").arg(format(players.playheadSeconds()),
                                                   format(players.editedSeconds()))
                               : QString();
    // Playback reports many times a tenth: only a new text is drawn.
    if (now != text())
        setText(now);
}

}  // namespace vantro
