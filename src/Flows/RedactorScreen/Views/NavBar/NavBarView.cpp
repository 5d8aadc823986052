#include "Flows/RedactorScreen/Views/NavBar/NavBarView.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>

#include "Core/RedactorMediator.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/InterfaceImage.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarViewModel.h"
#include "ui_NavBarView.h"

namespace vantro {

namespace {

// Opaque grey 0.7610648 (about 194 of 255), offset (0, 3), radius 15.
QGraphicsDropShadowEffect* makeIconShadow(QObject* parent) {
    auto* shadow = new QGraphicsDropShadowEffect(parent);
    const int grey = qRound(0.7610648 * 255);
    shadow->setColor(QColor(grey, grey, grey, 255));
    shadow->setOffset(0, 3);
    shadow->setBlurRadius(15);
    return shadow;
}

}  // namespace

NavBarView::NavBarView(std::shared_ptr<NavBarViewModel> viewModel, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::NavBarView>()), viewModel_(std::move(viewModel)) {
    ui_->setupUi(this);
    saveButton_ = ui_->saveButton;
    backButton_ = ui_->backButton;
    backImageView_ = ui_->backImageView;
    saveImageView_ = ui_->saveImageView;
    setAttribute(Qt::WA_TranslucentBackground);

    // Buttons keep their distance from the bar's bottom and sides as the interface file has them.
    const QRect back = backButton_->geometry();
    const QRect save = saveButton_->geometry();
    const int barHeight = QWidget::height();
    const double bottomInset = barHeight - back.bottom() - 1;
    buttonsWidth_ = Constraint::make(back.width());
    buttonsHeight_ = Constraint::make(back.height());
    struct Row {
        double height, buttons;  // buttons 0: as in the interface file
    };
    const Row row = screenValue<Row>(
        {{568, {76, 44}}, {667, {78, 0}}, {736, {78, 0}}, {844, {91, 0}}, {926, {91, 0}}},
        {88, 50});
    height_ = row.height;
    if (row.buttons > 0) {
        buttonsWidth_->setConstant(row.buttons);
        buttonsHeight_->setConstant(row.buttons);
    }
    auto* layout = new AnchorLayout(this);
    auto place = [&](QWidget* widget, bool left, double sideInset) {
        Anchors anchors;
        if (left)
            anchors.withLeft(sideInset);
        else
            anchors.withRight(sideInset);
        anchors.withBottom(bottomInset);
        anchors.width = buttonsWidth_;
        anchors.height = buttonsHeight_;
        layout->addWidget(widget, anchors);
    };
    // The icons centred in their buttons; the buttons on top, taking the clicks.
    const QSize icon = backImageView_->size();
    auto placeIcon = [&](QWidget* widget, bool left, double sideInset) {
        Anchors anchors;
        const double offset = (back.width() - icon.width()) / 2.0;
        if (left)
            anchors.withLeft(sideInset + offset);
        else
            anchors.withRight(sideInset + offset);
        anchors.withBottom(bottomInset + (back.height() - icon.height()) / 2.0)
            .withWidth(icon.width())
            .withHeight(icon.height());
        layout->addWidget(widget, anchors);
    };
    placeIcon(backImageView_, true, back.x());
    placeIcon(saveImageView_, false, QWidget::width() - save.right() - 1);
    place(backButton_, true, back.x());
    place(saveButton_, false, QWidget::width() - save.right() - 1);
    backButton_->setCursor(Qt::PointingHandCursor);
    saveButton_->setCursor(Qt::PointingHandCursor);
    backButton_->setAccessibleName(tr("Back"));
    saveButton_->setAccessibleName(tr("Save"));
    for (QPushButton* button : {backButton_, saveButton_})
        button->setProperty("focusRingShape", "circle");

    backShadow_ = makeIconShadow(this);
    saveShadow_ = makeIconShadow(this);
    backImageView_->setGraphicsEffect(backShadow_);
    saveImageView_->setGraphicsEffect(saveShadow_);
    backImageView_->setPixmap(interfaceImage("editor/navBack", QSizeF(icon), devicePixelRatioF()));
    drawIcons();
    bind();
}

// Defined here because destroying ui_ needs the full Ui::NavBarView type, which the header only
// declares.
NavBarView::~NavBarView() = default;

double NavBarView::backShadowOpacity() const {
    return backShadow_->isEnabled() ? backShadow_->color().alphaF() : 0.0;
}

void NavBarView::drawIcons() {
    saveImageView_->setPixmap(interfaceImage("editor/navSave", QSizeF(saveImageView_->size()),
                                             devicePixelRatioF(), saveIconOpacity_));
}

void NavBarView::bind() {
    auto& hub = *viewModel_->redactorMediator();
    auto* self = this;
    hub.videoAsset.bind(lifetime_, true, {kNew, kInitial},
                        [self](const auto&, auto) { self->refresh(); });
    hub.isSaved.bind(lifetime_, true, {kNew, kInitial},
                     [self](const auto&, auto) { self->refresh(); });
}

// An empty isSaved means editing, false means saving and true means saved. With a video, editing
// shows both buttons, saving shows neither, and the saved screen shows only back, without its
// shadow. With no video, editing shows just the save button, dimmed to 0.3.
void NavBarView::refresh() {
    const auto& hub = *viewModel_->redactorMediator();
    const bool hasVideo = hub.videoAsset.value() != nullptr;
    const std::optional<bool> saved = hub.isSaved.value();
    // This attribute also covers the child widgets, so neither button takes clicks while there is
    // no video.
    setAttribute(Qt::WA_TransparentForMouseEvents, !hasVideo);
    const double opacity = hasVideo ? 1.0 : 0.3;
    if (opacity != saveIconOpacity_) {
        saveIconOpacity_ = opacity;
        drawIcons();
    }
    const bool editing = !saved.has_value();
    saveButton_->setVisible(editing);
    saveImageView_->setVisible(editing);
    // Reading *saved is allowed here because it is reached only when editing is false, that is,
    // when the optional holds a value.
    const bool backShown = hasVideo && (editing || *saved);
    backButton_->setVisible(backShown);
    backImageView_->setVisible(backShown);
    // An empty optional also differs from true, so the shadow stays on while editing.
    backShadow_->setEnabled(saved != true);
}

void NavBarView::back() {
    viewModel_->goBack();
}

void NavBarView::save() {
    viewModel_->startSaving();
}

}  // namespace vantro
