#include "Flows/RedactorScreen/Views/Music/MusicMessage.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>

#include "Flows/Common/Fonts.h"
#include "Flows/Common/OpacityEffect.h"

namespace vantro {
namespace {

constexpr const char* kObjectName = "musicMessage";
constexpr int kFadeMs = 300;

QLabel* currentLabel(const QWidget* host) {
    return host ? host->findChild<QLabel*>(kObjectName, Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void MusicMessage::show(QWidget* host, const QString& text) {
    if (!host)
        return;
    if (QLabel* old = currentLabel(host)) {
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    auto* label = new QLabel(text, host);
    label->setObjectName(kObjectName);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Fonts::gilroySemiBold(13));
    label->setStyleSheet(
        "QLabel { color: white; background: rgba(20, 20, 24, 225); border-radius: 8px;"
        " padding: 6px 10px; }");
    int width = std::min(host->width() - 24, 320);
    label->setFixedWidth(std::max(width, 80));
    label->adjustSize();
    label->move((host->width() - label->width()) / 2, 8);
    label->raise();
    label->show();

    auto* opacity = new OpacityEffect(label);
    opacity->setOpacity(1.0);
    label->setGraphicsEffect(opacity);
    QTimer::singleShot(kShownMs, label, [label, opacity] {
        auto* fade = new QPropertyAnimation(opacity, "opacity", label);
        fade->setDuration(kFadeMs);
        fade->setEndValue(0.0);
        QObject::connect(fade, &QPropertyAnimation::finished, label, [label] {
            label->setObjectName(QString());
            label->deleteLater();
        });
        fade->start();
    });
}

QString MusicMessage::shownText(const QWidget* host) {
    QLabel* label = currentLabel(host);
    return label ? label->text() : QString();
}

}  // namespace vantro
