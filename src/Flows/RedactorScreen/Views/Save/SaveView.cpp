/*
 * Places the save screen's widgets from a table of screen heights and switches them as the hub
 * reports saving. The constructor must first create the constraints, the layouts and the opacity
 * effects, because bind() comes last and its callbacks use them. From then on isSaved picks what
 * is visible and starts the closing fade, while savingProgress drives the percent text and the
 * fill. The vertical constraints feed layOut(), which turns them into widget tops.
 */
#include "Flows/RedactorScreen/Views/Save/SaveView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Save/SaveViewModel.h"
#include "Platform/MainScreen.h"
#include "ui_SaveView.h"

namespace vantro {

namespace {

constexpr int kOutroFadeMs = 1500;

}  // namespace

SaveView::SaveView(std::shared_ptr<SaveViewModel> viewModel, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::SaveView>()), viewModel_(std::move(viewModel)) {
    ui_->setupUi(this);
    stunningLabel_ = ui_->stunningLabel;
    savingLabel_ = ui_->savingLabel;
    againButton_ = ui_->againButton;
    savedLabel_ = ui_->savedLabel;
    percentLabel_ = ui_->percentLabel;
    progressView_ = ui_->progressView;
    setAttribute(Qt::WA_TranslucentBackground);
    stunningLabel_->setFont(Fonts::gilroySemiBold(30));
    savingLabel_->setFont(Fonts::gilroySemiBold(18));
    savedLabel_->setFont(Fonts::gilroySemiBold(18));
    percentLabel_->setFont(Fonts::gilroyMedium(13));
    againButton_->setFont(Fonts::gilroySemiBold(17));
    againButton_->setCursor(Qt::PointingHandCursor);

    // The constants as the interface file lays them out, then the row for this screen.
    const QRect stunning = stunningLabel_->geometry();
    const QRect saving = savingLabel_->geometry();
    const QRect progress = progressView_->geometry();
    const QRect saved = savedLabel_->geometry();
    const QRect again = againButton_->geometry();
    stunningTop_ = Constraint::make(stunning.y());
    savingTop_ = Constraint::make(saving.y());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A text at y 414
    // with height 22 has bottom 435, so a bar at y 468 gives 468 - 435 - 1 = 32.
    betweenSavingAndProgress_ = Constraint::make(progress.y() - saving.bottom() - 1);
    savedTop_ = Constraint::make(saved.y());
    betweenSavedOutro_ = Constraint::make(again.y() - saved.bottom() - 1);
    progressWidth_ = Constraint::make(ui_->progressTrack->width());
    // Starts as wide as the track, which leaves the fill empty until the first progress arrives.
    progressRight_ = Constraint::make(ui_->progressTrack->width());
    struct Row {
        double stunningTop, savingTop, betweenSavedOutro, betweenSavingAndProgress;
    };
    // A negative top marks the fallback: without a row for this screen the interface file's values
    // stay in force.
    const Row none{-1, -1, -1, -1};
    const Row row = screenValue<Row>({{568, {68, 414, 20, 32}},
                                      {667, {76, 509, 24, 32}},
                                      {736, {86, 582, 20, 32}},
                                      {812, {100, 620, 24, 32}},
                                      {844, {100, 653, 24, 24}},
                                      {896, {120, 694, 24, 32}},
                                      {926, {121, 735, 24, 24}}},
                                     none);
    if (row.stunningTop >= 0) {
        stunningTop_->setConstant(row.stunningTop);
        savingTop_->setConstant(row.savingTop);
        // The saved text takes the saving text's place, so both share one top; savedChanged()
        // shows just one of them at a time.
        savedTop_->setConstant(row.savingTop);
        betweenSavedOutro_->setConstant(row.betweenSavedOutro);
        betweenSavingAndProgress_->setConstant(row.betweenSavingAndProgress);
    }

    layout_ = new AnchorLayout(this);
    // Centred at the interface file's width where the screen has room, else a margin of 16.
    const double textRoom = MainScreen::width() - 32;
    // On a screen 320 wide the room is 288, so a label of 343 shrinks to 288 while one of 200
    // keeps its width.
    const auto centred = [textRoom](const QRect& r) {
        return Anchors()
            .withCenterX()
            .withWidth(std::min<double>(r.width(), textRoom))
            .withHeight(r.height())
            .withTop(r.y());
    };
    layout_->addWidget(stunningLabel_, centred(stunning));
    layout_->addWidget(savingLabel_, centred(saving));
    layout_->addWidget(progressView_, centred(progress));
    layout_->addWidget(savedLabel_, centred(saved));
    layout_->addWidget(againButton_, centred(again));
    progressLayout_ = new AnchorLayout(progressView_);
    const QRect track = ui_->progressTrack->geometry();
    Anchors trackAnchors = Anchors().withLeft(0).withTop(track.y()).withHeight(track.height());
    trackAnchors.width = progressWidth_;
    progressLayout_->addWidget(ui_->progressTrack, trackAnchors);
    Anchors fillAnchors = Anchors().withLeft(0).withTop(track.y()).withHeight(track.height());
    fillAnchors.right = progressRight_;
    progressLayout_->addWidget(ui_->progressFill, fillAnchors);
    const QRect percent = percentLabel_->geometry();
    progressLayout_->addWidget(
        percentLabel_,
        Anchors().withLeft(0).withRight(0).withTop(percent.y()).withHeight(percent.height()));
    // layOut() writes to the anchors' own top constraints and not to these five, so a change here
    // cannot call itself again. The two progress constraints are left out because the anchors
    // above hold them directly.
    for (const auto& c :
         {stunningTop_, savingTop_, betweenSavingAndProgress_, savedTop_, betweenSavedOutro_})
        c->setOnChange([this] { layOut(); });
    layOut();

    // Needed before bind(): setOutroOpacity() passes over a widget that has no opacity effect, and
    // the fade would then not show.
    for (QWidget* w : {static_cast<QWidget*>(stunningLabel_), static_cast<QWidget*>(savedLabel_),
                       static_cast<QWidget*>(againButton_)})
        w->setGraphicsEffect(new QGraphicsOpacityEffect(w));
    bind();
}

SaveView::~SaveView() = default;

QWidget* SaveView::progressFill() const {
    return ui_->progressFill;
}

// Stacks each lower widget from the one above it: with a saving top of 414, a text height of 22
// and a gap of 32, the progress view starts at 468.
void SaveView::layOut() {
    auto setTop = [this](QWidget* w, double top) {
        if (const Anchors* a = layout_->anchorsOf(w))
            a->top->setConstant(top);
    };
    setTop(stunningLabel_, stunningTop_->constant());
    setTop(savingLabel_, savingTop_->constant());
    setTop(progressView_, savingTop_->constant() +
                              layout_->anchorsOf(savingLabel_)->height->constant() +
                              betweenSavingAndProgress_->constant());
    setTop(savedLabel_, savedTop_->constant());
    setTop(againButton_, savedTop_->constant() +
                             layout_->anchorsOf(savedLabel_)->height->constant() +
                             betweenSavedOutro_->constant());
}

void SaveView::bind() {
    auto& hub = *viewModel_->redactorMediator();
    auto* self = this;
    hub.isSaved.bind(lifetime_, true, {kInitial, kNew},
                     [self](std::optional<bool> saved, auto) { self->savedChanged(saved); });
    QPointer<SaveView> weak(this);
    // Progress is carried over to the main queue before it touches widgets. The view may be gone
    // by the time the block runs, hence the weak pointer.
    hub.savingProgress.bind(lifetime_, true, {kInitial, kNew}, [weak](double progress, auto) {
        mainQueue().async([weak, progress] {
            if (weak)
                weak->progressChanged(progress);
        });
    });
}

// Three states: empty hides the whole screen, false shows the saving text with its bar, and true
// swaps these for the closing widgets and fades them in.
void SaveView::savedChanged(std::optional<bool> saved) {
    if (!saved) {
        hide();
        return;
    }
    show();
    const bool done = *saved;
    savingLabel_->setVisible(!done);
    progressView_->setVisible(!done);
    stunningLabel_->setVisible(done);
    againButton_->setVisible(done);
    savedLabel_->setVisible(done);
    if (!done)
        return;
    // Set at once, so the closing widgets do not flash at their former opacity before the
    // animation's first step.
    setOutroOpacity(0);
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kOutroFadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOutroOpacity(v.toDouble()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SaveView::setOutroOpacity(double opacity) {
    outroOpacity_ = opacity;
    for (QWidget* w : {static_cast<QWidget*>(stunningLabel_), static_cast<QWidget*>(savedLabel_),
                       static_cast<QWidget*>(againButton_)}) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()))
            effect->setOpacity(opacity);
    }
}

void SaveView::progressChanged(double progress) {
    // Scaled by 99, so the text stops at 99% even for a progress of 1; 0.5 gives 49.5 and reads
    // 49%.
    percentLabel_->setText(QString::number(static_cast<int>(std::floor(progress * 99))) + "%");
    // The part still to go: at 0.25 on a track of 200 the fill ends 150 short of the full width.
    progressRight_->setConstant((1 - progress) * progressWidth_->constant());
}

// Shows nothing by itself: it empties the hub's video, and what is bound to that value reacts, as
// the timeline does by clearing its colours and dimming its button.
void SaveView::createOutro() {
    viewModel_->redactorMediator()->videoAsset = nullptr;
}

}  // namespace vantro
