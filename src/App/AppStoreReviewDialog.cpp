#include "App/AppStoreReviewDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Flows/Common/Fonts.h"

namespace vantro {

AppStoreReviewDialog::AppStoreReviewDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Rate Vantro"));
    setObjectName("AppStoreReviewDialog");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    auto* title = new QLabel(tr("Enjoying Vantro?"));
    title->setFont(Fonts::gilroySemiBold(17));
    title->setAlignment(Qt::AlignCenter);
    auto* message = new QLabel(tr("Tap a star to rate it."));
    message->setFont(Fonts::gilroyMedium(13));
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(message);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch();
    for (int stars = 1; stars <= 5; ++stars) {
        auto* star = new QPushButton(QString::fromUtf8("\u2606"));
        star->setFlat(true);
        star->setFixedSize(36, 36);
        star->setFont(Fonts::gilroySemiBold(26));
        star->setAccessibleName(tr("%1 of 5 stars").arg(stars));
        star->setStyleSheet("QPushButton { color: rgb(0, 122, 255); border: none; }");
        connect(star, &QPushButton::clicked, this, [this, stars] {
            for (int i = 0; i < stars_.size(); ++i)
                stars_[i]->setText(QString::fromUtf8(i < stars ? "\u2605" : "\u2606"));
            emit rated(stars);
            accept();
        });
        stars_.append(star);
        row->addWidget(star);
    }
    row->addStretch();
    layout->addLayout(row);
    notNow_ = new QPushButton(tr("Not Now"));
    notNow_->setFlat(true);
    notNow_->setFont(Fonts::gilroyMedium(15));
    connect(notNow_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(notNow_);
}

}  // namespace vantro
