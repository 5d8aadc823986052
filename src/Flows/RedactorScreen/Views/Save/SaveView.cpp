#include "Flows/RedactorScreen/Views/Save/SaveView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>

#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/DesktopFiles.h"
#include "Flows/Common/DesktopUrlOpener.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/OpacityEffect.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Save/SaveViewModel.h"
#include "Platform/MainScreen.h"
#include "ui_SaveView.h"

namespace vantro {

namespace {

constexpr int kOutroFadeMs = 1500;
constexpr int kTimeLeftHeight = 18;
constexpr int kCancelWidth = 140;
constexpr int kCancelHeight = 36;
constexpr int kBelowProgress = 6;
// The movie's name and its two buttons sit between the saved text and the start-over button;
// the saved text moves up by their height so the start-over button stays where it was.
constexpr int kMovieGap = 4;
constexpr int kMovieHeight = 18;
constexpr int kActionsGap = 8;
constexpr int kActionsHeight = 32;
constexpr int kActionsSpacing = 10;
constexpr int kActionMaxWidth = 150;
constexpr int kMovieBlock = kMovieGap + kMovieHeight + kActionsGap + kActionsHeight;

const char* const kActionStyle =
    "QPushButton { color: rgb(28, 28, 30); background: rgb(242, 242, 246); border: none;"
    " border-radius: 16px; }"
    "QPushButton:pressed { background: rgb(229, 229, 234); }"
    "QPushButton:focus { border: 2px solid rgb(255, 59, 92); }";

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
    timeLeftLabel_ = new QLabel(this);
    timeLeftLabel_->setObjectName("timeLeftLabel");
    timeLeftLabel_->setAlignment(Qt::AlignCenter);
    timeLeftLabel_->setStyleSheet("color: rgb(142, 142, 147); background: transparent;");
    timeLeftLabel_->setFont(Fonts::gilroyMedium(13));
    timeLeftLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    timeLeftLabel_->setAccessibleName(tr("Time left"));
    cancelButton_ = new QPushButton(tr("Cancel"), this);
    cancelButton_->setObjectName("cancelButton");
    cancelButton_->setFont(Fonts::gilroySemiBold(15));
    cancelButton_->setCursor(Qt::PointingHandCursor);
    cancelButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    cancelButton_->setAccessibleName(tr("Cancel saving"));
    cancelButton_->setStyleSheet(
        "QPushButton { color: rgb(28, 28, 30); background: rgb(242, 242, 246); border: none;"
        " border-radius: 18px; }"
        "QPushButton:pressed { background: rgb(229, 229, 234); }"
        "QPushButton:focus { border: 2px solid rgb(255, 59, 92); }");
    connect(cancelButton_, &QPushButton::clicked, this, &SaveView::cancelSaving);
    desktopFiles_ = viewModel_->desktopFiles();
    if (!desktopFiles_)
        desktopFiles_ = std::make_shared<DesktopFiles>(std::make_shared<DesktopUrlOpener>());
    movieLabel_ = new QLabel(this);
    movieLabel_->setObjectName("movieLabel");
    movieLabel_->setAlignment(Qt::AlignCenter);
    movieLabel_->setStyleSheet("color: rgb(142, 142, 147); background: transparent;");
    movieLabel_->setFont(Fonts::gilroyMedium(14));
    movieLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    const auto makeAction = [this](const QString& text, const char* name) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setFont(Fonts::gilroySemiBold(15));
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        button->setStyleSheet(kActionStyle);
        return button;
    };
    showInFolderButton_ = makeAction(tr("Show in folder"), "showInFolderButton");
    playButton_ = makeAction(tr("Play"), "playButton");
    playButton_->setAccessibleName(tr("Play the saved movie"));
    connect(showInFolderButton_, &QPushButton::clicked, this, [this] {
        if (!moviePath_.isEmpty())
            desktopFiles_->showInFolder(moviePath_);
    });
    connect(playButton_, &QPushButton::clicked, this, [this] {
        if (!moviePath_.isEmpty())
            desktopFiles_->open(moviePath_);
    });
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
    betweenSavingAndProgress_ = Constraint::make(progress.y() - saving.bottom() - 1);
    savedTop_ = Constraint::make(saved.y());
    betweenSavedOutro_ = Constraint::make(again.y() - saved.bottom() - 1);
    progressWidth_ = Constraint::make(ui_->progressTrack->width());
    progressRight_ = Constraint::make(ui_->progressTrack->width());
    struct Row {
        double stunningTop, savingTop, betweenSavedOutro, betweenSavingAndProgress;
    };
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
        savedTop_->setConstant(row.savingTop);
        betweenSavedOutro_->setConstant(row.betweenSavedOutro);
        betweenSavingAndProgress_->setConstant(row.betweenSavingAndProgress);
    }

    layout_ = new AnchorLayout(this);
    // Centred at the interface file's width where the screen has room, else a margin of 16.
    const double textRoom = MainScreen::width() - 32;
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
    layout_->addWidget(timeLeftLabel_, Anchors()
                                           .withCenterX()
                                           .withWidth(std::min<double>(progress.width(), textRoom))
                                           .withHeight(kTimeLeftHeight)
                                           .withTop(0));
    layout_->addWidget(
        cancelButton_,
        Anchors().withCenterX().withWidth(kCancelWidth).withHeight(kCancelHeight).withTop(0));
    layout_->addWidget(
        movieLabel_,
        Anchors().withCenterX().withWidth(textRoom).withHeight(kMovieHeight).withTop(0));
    // The two buttons side by side about the centre.
    const double actionWidth = std::min<double>(kActionMaxWidth, (textRoom - kActionsSpacing) / 2);
    const double actionOffset = (actionWidth + kActionsSpacing) / 2;
    layout_->addWidget(showInFolderButton_, Anchors()
                                                .withCenterX(-actionOffset)
                                                .withWidth(actionWidth)
                                                .withHeight(kActionsHeight)
                                                .withTop(0));
    layout_->addWidget(playButton_, Anchors()
                                        .withCenterX(actionOffset)
                                        .withWidth(actionWidth)
                                        .withHeight(kActionsHeight)
                                        .withTop(0));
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
    for (const auto& c :
         {stunningTop_, savingTop_, betweenSavingAndProgress_, savedTop_, betweenSavedOutro_})
        c->setOnChange([this] { layOut(); });
    layOut();

    for (QWidget* w : outroWidgets())
        w->setGraphicsEffect(new OpacityEffect(w));
    bind();
}

SaveView::~SaveView() = default;

QList<QWidget*> SaveView::outroWidgets() const {
    return {stunningLabel_, savedLabel_,         againButton_,
            movieLabel_,    showInFolderButton_, playButton_};
}

QWidget* SaveView::progressFill() const {
    return ui_->progressFill;
}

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
    const double progressBottom = layout_->anchorsOf(progressView_)->top->constant() +
                                  layout_->anchorsOf(progressView_)->height->constant();
    setTop(timeLeftLabel_, progressBottom + 2);
    setTop(cancelButton_, progressBottom + 2 + kTimeLeftHeight + kBelowProgress);
    const double savedHeight = layout_->anchorsOf(savedLabel_)->height->constant();
    const double savedLabelTop = savedTop_->constant() - kMovieBlock;
    setTop(savedLabel_, savedLabelTop);
    setTop(movieLabel_, savedLabelTop + savedHeight + kMovieGap);
    const double actionsTop = savedLabelTop + savedHeight + kMovieGap + kMovieHeight + kActionsGap;
    setTop(showInFolderButton_, actionsTop);
    setTop(playButton_, actionsTop);
    setTop(againButton_, savedTop_->constant() + savedHeight + betweenSavedOutro_->constant());
}

void SaveView::bind() {
    auto& hub = *viewModel_->redactorMediator();
    auto* self = this;
    hub.savedMovie.bind(
        lifetime_, true, {kInitial, kNew},
        [self](const std::optional<std::string>& path, auto) { self->savedMovieChanged(path); });
    hub.isSaved.bind(lifetime_, true, {kInitial, kNew},
                     [self](std::optional<bool> saved, auto) { self->savedChanged(saved); });
    QPointer<SaveView> weak(this);
    hub.savingSecondsLeft.bind(
        lifetime_, true, {kInitial, kNew},
        [self](std::optional<double> seconds, auto) { self->timeLeftChanged(seconds); });
    hub.savingProgress.bind(lifetime_, true, {kInitial, kNew}, [weak](double progress, auto) {
        mainQueue().async([weak, progress] {
            if (weak)
                weak->progressChanged(progress);
        });
    });
}

void SaveView::savedChanged(std::optional<bool> saved) {
    if (!saved) {
        hide();
        return;
    }
    show();
    const bool done = *saved;
    saving_ = !done;
    savingLabel_->setVisible(!done);
    progressView_->setVisible(!done);
    timeLeftLabel_->setVisible(!done);
    // Once the movie is written it is being copied into the library: too late to take back.
    cancelButton_->setVisible(!done &&
                              viewModel_->redactorMediator()->savingProgress.value() < 1.0);
    stunningLabel_->setVisible(done);
    againButton_->setVisible(done);
    savedLabel_->setVisible(done);
    const bool named = done && !moviePath_.isEmpty();
    movieLabel_->setVisible(named);
    showInFolderButton_->setVisible(named);
    playButton_->setVisible(named);
    if (!done)
        return;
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
    for (QWidget* w : outroWidgets()) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()))
            effect->setOpacity(opacity);
    }
}

void SaveView::savedMovieChanged(const std::optional<std::string>& path) {
    moviePath_ = path ? QString::fromStdString(*path) : QString();
    const QString name = QFileInfo(moviePath_).fileName();
    const int room = static_cast<int>(layout_->anchorsOf(movieLabel_)->width->constant());
    movieLabel_->setText(movieLabel_->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
    movieLabel_->setToolTip(moviePath_);
    movieLabel_->setAccessibleName(tr("Saved as %1").arg(name));
    const bool named =
        viewModel_->redactorMediator()->isSaved.value() == true && !moviePath_.isEmpty();
    movieLabel_->setVisible(named);
    showInFolderButton_->setVisible(named);
    playButton_->setVisible(named);
}

void SaveView::progressChanged(double progress) {
    percentLabel_->setText(QString::number(static_cast<int>(std::floor(progress * 99))) + "%");
    progressRight_->setConstant((1 - progress) * progressWidth_->constant());
    cancelButton_->setVisible(saving_ && progress < 1.0);
}

void SaveView::timeLeftChanged(std::optional<double> seconds) {
    if (!seconds) {
        timeLeftLabel_->clear();
        return;
    }
    const long s = std::max(1L, std::lround(*seconds));
    timeLeftLabel_->setText(s < 60 ? tr("About %1 s left").arg(s)
                                   : tr("About %1 min %2 s left").arg(s / 60).arg(s % 60));
}

void SaveView::cancelSaving() {
    auto& hub = *viewModel_->redactorMediator();
    if (hub.isSaved.value() != false)
        return;
    // Back to editing with the same video: the export stops and what it wrote is removed.
    hub.isSaved = std::nullopt;
    hub.savingProgress = 0.0;
}

// Shows nothing by itself: it empties the hub's video, and what is bound to that value reacts, as
// the timeline does by clearing its colours and dimming its button.
void SaveView::createOutro() {
    viewModel_->redactorMediator()->videoAsset = nullptr;
}

}  // namespace vantro
