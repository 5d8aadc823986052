#include "Flows/RedactorScreen/Views/TimeLine/TimeLineClock.h"

#include <QEvent>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "Core/RedactorMediator.h"
#include "Engine/PlayersManager.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"

namespace vantro {

namespace {
constexpr int kHeight = 14;
constexpr int kGap = 1;  // below the strip
}  // namespace

TimeLineClock::TimeLineClock(VideoTimeLineLayer* strip, QWidget* parent)
    : QLabel(parent), strip_(strip) {
    setObjectName("timeLineClock");
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFont(Fonts::gilroySemiBold(10));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, rgb255(142, 142, 147));
    setPalette(p);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Time in the edited video"));
    strip->installEventFilter(this);
    strip->timeLineView()->installEventFilter(this);
    auto model = strip->viewModel();
    auto hub = model->redactorMediator();
    model->playersManager()->playerProgress().bind(lifetime_, true, {kNew},
                                                   [this](double, auto) { refresh(); });
    // A new item follows every change of the speeds or the trim.
    hub->needUpdatePlayerItem.bind(lifetime_, true, {kNew},
                                   [this](const auto&, auto) { refresh(); });
    hub->trim.bind(lifetime_, true, {kNew}, [this](const auto&, auto) { refresh(); });
    hub->videoAsset.bind(lifetime_, true, {kInitial, kNew}, [this](const auto&, auto) {
        refresh();
        follow();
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
    if (!strip_)
        return;
    auto model = strip_->viewModel();
    const bool loaded = model->redactorMediator()->videoAsset.value() != nullptr;
    const auto& players = *model->playersManager();
    const QString now = loaded ? tr("%1 / %2").arg(format(players.playheadSeconds()),
                                                   format(players.editedSeconds()))
                               : QString();
    // Playback reports many times a tenth: only a new text is drawn.
    if (now == text())
        return;
    setText(now);
    follow();
}

void TimeLineClock::follow() {
    if (!strip_ || !parentWidget())
        return;
    QWidget* line = strip_->timeLineView();
    const QRect strip(line->mapTo(parentWidget(), QPoint(0, 0)), line->size());
    // As wide as its text, ending where the strip ends.
    const int width = std::min(strip.width(), fontMetrics().horizontalAdvance(text()) + 4);
    setGeometry(strip.right() + 1 - width, strip.bottom() + 1 + kGap, width, kHeight);
    setVisible(!strip_->isHidden() && strip_->viewModel()->redactorMediator()->videoAsset.value());
}

bool TimeLineClock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
    }
    return QLabel::eventFilter(watched, event);
}

}  // namespace vantro
