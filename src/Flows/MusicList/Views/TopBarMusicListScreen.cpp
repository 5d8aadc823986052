#include "Flows/MusicList/Views/TopBarMusicListScreen.h"

#include <QLabel>
#include <QPushButton>

#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"

namespace vantro {

TopBarMusicListScreen::TopBarMusicListScreen(QWidget* parent)
    : QWidget(parent), title(new QLabel(tr("Choose music"))), closeButton(new QPushButton) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("vantro--TopBarMusicListScreen { background: white; }");
    closeBtnTop = screenValue<double>({{812, 44}, {844, 44}, {896, 44}, {926, 44}}, 24);
    closeBtnRight =
        screenValue<double>({{667, 11}, {736, 11}, {812, 11}, {844, 11}, {896, 11}, {926, 11}}, 9);

    title->setFont(Fonts::gilroySemiBold(18));
    title->setStyleSheet("color: black; background: transparent;");
    title->setAlignment(Qt::AlignCenter);
    closeButton->setFlat(true);
    // The anchors give its size; a push button would otherwise keep its own height.
    closeButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet("QPushButton { border: none; background: transparent; }");
    closeButton->setToolTip(tr("Close"));
    closeButton->setAccessibleName(tr("Close"));
    closeButton->setProperty("focusRingShape", "circle");
    auto* image = new MusicImageView(closeButton);
    image->setImageName("icExit");
    image->setGeometry(0, 0, 44, 44);

    auto* layout = new AnchorLayout(this);
    layout->addWidget(
        closeButton,
        Anchors().withTop(closeBtnTop).withRight(closeBtnRight).withWidth(44).withHeight(44));
    // Centred across the bar, on the close control's line.
    layout->addWidget(title,
                      Anchors().withLeft(60).withRight(60).withTop(closeBtnTop).withHeight(44));
    connect(closeButton, &QPushButton::clicked, this, [this] { tapOnClose(); });
}

// The callback is read at click time, so it may be set after construction; while it is empty a
// click does nothing.
void TopBarMusicListScreen::tapOnClose() {
    if (tappedCloseButton)
        tappedCloseButton();
}

}  // namespace vantro
