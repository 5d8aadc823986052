#include "App/AppStoreReviewDialog.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "Flows/Common/AppDialog.h"
#include "Flows/Common/Fonts.h"

namespace vantro {

AppStoreReviewDialog::AppStoreReviewDialog(QWidget* over) : dialog_(new AppDialog(over)) {
    setObjectName("AppStoreReviewDialog");
    dialog_->setObjectName("appStoreReviewPrompt");
    dialog_->setTitle(tr("Enjoying Vantro?"));
    dialog_->setText(tr("Tap a star to rate it."));
    dialog_->setAccessibleName(tr("Rate Vantro"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(4);
    row->addStretch();
    for (int stars = 1; stars <= 5; ++stars) {
        auto* star = new QPushButton(QString::fromUtf8("\u2606"));
        star->setFlat(true);
        star->setFixedSize(40, 40);
        star->setFont(Fonts::gilroySemiBold(28));
        star->setCursor(Qt::PointingHandCursor);
        star->setAccessibleName(tr("%1 of 5 stars").arg(stars));
        star->setStyleSheet(
            "QPushButton { color: rgb(255, 59, 92); border: none; background: transparent; }"
            "QPushButton:focus { border: 2px solid rgb(255, 59, 92); border-radius: 8px; }");
        connect(star, &QPushButton::clicked, this, [this, stars] {
            for (int i = 0; i < stars_.size(); ++i)
                stars_[i]->setText(QString::fromUtf8(i < stars ? "\u2605" : "\u2606"));
            emit rated(stars);
            dialog_->finish(nullptr);
        });
        stars_.append(star);
        row->addWidget(star);
    }
    row->addStretch();
    dialog_->addContent(this);
    notNow_ = dialog_->addButton(tr("Not Now"));
    dialog_->setCancelButton(notNow_);
    dialog_->open();
}

}  // namespace vantro
