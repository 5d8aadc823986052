#include "Flows/RedactorScreen/Views/AddVideo/AddVideoView.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "Core/RedactorMediator.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/InterfaceImage.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Platform/MainScreen.h"
#include "ui_AddVideoView.h"

namespace vantro {

namespace {
constexpr double kPlusToCaption = 8;  // gap between the small plus and the caption
}

AddVideoView::AddVideoView(std::shared_ptr<AddVideoViewModel> viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), ui_(std::make_unique<Ui::AddVideoView>()) {
    ui_->setupUi(this);
    letsgoLabel_ = ui_->letsgoLabel;
    discriptionLabel_ = ui_->discriptionLabel;
    addFromPhotoLabel_ = ui_->addFromPhotoLabel;
    addPlusButton_ = ui_->addPlusButton;
    addFromPhotoButton_ = ui_->addFromPhotoButton;
    plusImageView_ = ui_->plusImageView;
    setAttribute(Qt::WA_TranslucentBackground);
    letsgoLabel_->setFont(Fonts::gilroySemiBold(24));
    discriptionLabel_->setFont(Fonts::gilroyMedium(17));
    addFromPhotoLabel_->setFont(Fonts::gilroyMedium(17));
    addFromPhotoButton_->setCursor(Qt::PointingHandCursor);
    addPlusButton_->setCursor(Qt::PointingHandCursor);
    addFromPhotoButton_->setAccessibleName(tr("Add video"));
    addPlusButton_->setAccessibleName(tr("Open a video"));
    addPlusButton_->setProperty("focusRingShape", "circle");
    // The caption and the plus sign are drawn over the wide button; its clicks are the button's.
    addFromPhotoLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    plusImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The constants as the interface file lays the screen out.
    const QRect letsgo = letsgoLabel_->geometry();
    const QRect description = discriptionLabel_->geometry();
    const QRect wide = addFromPhotoButton_->geometry();
    const QRect plus = plusImageView_->geometry();
    const QRect big = addPlusButton_->geometry();
    // Texts keep the interface file's width where the screen has room, else a margin of 16.
    const int textRoom = static_cast<int>(MainScreen::width()) - 32;
    letsgoSize_ = QSize(std::min(letsgo.width(), textRoom), letsgo.height());
    descriptionSize_ = QSize(std::min(description.width(), textRoom), description.height());
    letsgoTop_ = Constraint::make(letsgo.y());
    letsgoBottom_ = Constraint::make(description.y() - letsgo.bottom() - 1);
    addFromPhotoButtonTop_ = Constraint::make(wide.y() - description.bottom() - 1);
    addFromPhotoPlusWidth_ = Constraint::make(plus.width());
    addFromPhotoButtonWidth_ = Constraint::make(wide.width());
    addFromPhotoButtonHeight_ = Constraint::make(wide.height());
    addButtonTop_ = Constraint::make(big.y());
    addButtonWidth_ = Constraint::make(big.width());
    applyTable();
    addFromPhotoButtonCorner_ = addFromPhotoButtonHeight_->constant() / 2;
    addFromPhotoButton_->setStyleSheet(
        QString("QPushButton { background: rgb(28, 28, 30); border: none; border-radius: %1px; }"
                "QPushButton:pressed { background: rgb(72, 72, 74); }")
            .arg(addFromPhotoButtonCorner_));

    layout_ = new AnchorLayout(this);
    for (QWidget* w :
         {static_cast<QWidget*>(letsgoLabel_), static_cast<QWidget*>(discriptionLabel_),
          static_cast<QWidget*>(addFromPhotoButton_), static_cast<QWidget*>(plusImageView_),
          static_cast<QWidget*>(addFromPhotoLabel_), static_cast<QWidget*>(addPlusButton_)})
        layout_->addWidget(w, Anchors().withLeft(0).withTop(0).withWidth(0).withHeight(0));
    for (const auto& c :
         {letsgoTop_, letsgoBottom_, addFromPhotoButtonTop_, addFromPhotoPlusWidth_,
          addFromPhotoButtonWidth_, addFromPhotoButtonHeight_, addButtonTop_, addButtonWidth_})
        c->setOnChange([this] { layOut(); });
    layOut();
    drawImages();

    auto* self = this;
    viewModel_->redactorMediator()->videoAsset.bind(
        lifetime_, true, {kInitial, kNew}, [self](const auto& asset, auto) {
            self->setHidden(asset != nullptr);
            if (asset)
                self->viewModel_->setWasRedactedFirstVideo();
            self->refreshLook();
        });
}

// Defined here, where the generated form class is complete, because the unique_ptr to it needs the
// full type to delete it.
AddVideoView::~AddVideoView() = default;

// Replaces the form's numbers with those for the current screen. The two tops always come from the
// table or its fallback of 176 and 205; the other sizes and the fonts change only for the 568
// entry and otherwise stay as the form has them.
void AddVideoView::applyTable() {
    struct Row {
        double letsgoTop, addButtonTop;
    };
    const Row row = screenValue<Row>({{568, {96, 123}},
                                      {667, {116, 155}},
                                      {736, {146, 195}},
                                      {844, {176, 205}},
                                      {896, {196, 225}},
                                      {926, {196, 225}}},
                                     {176, 205});
    letsgoTop_->setConstant(row.letsgoTop);
    addButtonTop_->setConstant(row.addButtonTop);
    if (screenValue<bool>({{568, true}}, false)) {
        letsgoBottom_->setConstant(6);
        addFromPhotoButtonTop_->setConstant(24);
        addFromPhotoButtonWidth_->setConstant(172);
        addFromPhotoButtonHeight_->setConstant(42);
        addFromPhotoPlusWidth_->setConstant(12);
        addButtonWidth_->setConstant(72);
        letsgoLabel_->setFont(Fonts::gilroySemiBold(20));
        discriptionLabel_->setFont(Fonts::gilroyMedium(15));
        addFromPhotoLabel_->setFont(Fonts::gilroyMedium(15));
    }
}

// Computes the invitation from top to bottom, each top being the one above plus its height and the
// gap, so changing letsgoTop_ moves the description and the wide button with it. Everything is
// centred on the main screen's width, not on this widget's.
void AddVideoView::layOut() {
    if (!layout_)
        return;
    // Rewrites the constants of the anchors made in the constructor; a widget the layout does not
    // know is skipped.
    auto place = [this](QWidget* w, double x, double y, double width, double height) {
        const Anchors* a = layout_->anchorsOf(w);
        if (!a)
            return;
        a->left->setConstant(x);
        a->top->setConstant(y);
        a->width->setConstant(width);
        a->height->setConstant(height);
    };
    const double screenWidth = MainScreen::width();
    const double letsgoTop = letsgoTop_->constant();
    const double letsgoHeight = letsgoSize_.height();
    place(letsgoLabel_, (screenWidth - letsgoSize_.width()) / 2, letsgoTop, letsgoSize_.width(),
          letsgoHeight);
    const double descriptionTop = letsgoTop + letsgoHeight + letsgoBottom_->constant();
    place(discriptionLabel_, (screenWidth - descriptionSize_.width()) / 2, descriptionTop,
          descriptionSize_.width(), descriptionSize_.height());
    const double wideTop =
        descriptionTop + descriptionSize_.height() + addFromPhotoButtonTop_->constant();
    const double wideWidth = addFromPhotoButtonWidth_->constant();
    const double wideHeight = addFromPhotoButtonHeight_->constant();
    const double wideX = (screenWidth - wideWidth) / 2;
    place(addFromPhotoButton_, wideX, wideTop, wideWidth, wideHeight);
    // The plus and the caption centred together on the wide button.
    const double plusWidth = addFromPhotoPlusWidth_->constant();
    const double captionWidth =
        addFromPhotoLabel_->fontMetrics().horizontalAdvance(addFromPhotoLabel_->text()) + 2;
    // With a screen 320 wide and a button of 172, wideX is 74. A plus of 12, the gap of 8 and a
    // caption of 100 make a group of 120, which leaves 52 to share, so the group starts at 74 + 26
    // = 100.
    const double groupX = wideX + (wideWidth - plusWidth - kPlusToCaption - captionWidth) / 2;
    place(plusImageView_, groupX, wideTop + (wideHeight - plusWidth) / 2, plusWidth, plusWidth);
    place(addFromPhotoLabel_, groupX + plusWidth + kPlusToCaption, wideTop, captionWidth,
          wideHeight);
    // The large plus hangs from its own top constraint, not from the chain above; it can overlap
    // the invitation's area because refreshLook() never shows both.
    const double bigWidth = addButtonWidth_->constant();
    place(addPlusButton_, (screenWidth - bigWidth) / 2, addButtonTop_->constant(), bigWidth,
          bigWidth);
}

// Renders both images at the sizes the constraints hold at the time of the call and at the
// display's pixel ratio. layOut() does not call it, so a later width change moves and resizes the
// widgets but does not redraw the pictures.
void AddVideoView::drawImages() {
    const double plus = addFromPhotoPlusWidth_->constant();
    plusImageView_->setPixmap(
        interfaceImage("editor/addPlusSmall", QSizeF(plus, plus), devicePixelRatioF()));
    const double big = addButtonWidth_->constant();
    addPlusButton_->setIcon(
        QIcon(interfaceImage("editor/addPlus", QSizeF(big, big), devicePixelRatioF())));
    addPlusButton_->setIconSize(QSize(static_cast<int>(big), static_cast<int>(big)));
}

// Exactly one look is left visible: the five invitation widgets share one state and the plus
// button has the opposite. This sets only the children; whether the view itself shows is decided
// by the video binding.
void AddVideoView::refreshLook() {
    const bool later = viewModel_->wasRedactedFirstVideo();
    for (QWidget* w :
         {static_cast<QWidget*>(letsgoLabel_), static_cast<QWidget*>(discriptionLabel_),
          static_cast<QWidget*>(addFromPhotoLabel_), static_cast<QWidget*>(plusImageView_),
          static_cast<QWidget*>(addFromPhotoButton_)})
        w->setHidden(later);
    addPlusButton_->setHidden(!later);
}

// Only raises the hub's flag; opening the picker is left to whoever observes it.
void AddVideoView::addPhoto() {
    viewModel_->redactorMediator()->isNeedToOpenRhotoLibrary = true;
}

}  // namespace vantro
