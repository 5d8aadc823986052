#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"

#include <QApplication>
#include <QKeyEvent>

#include "Core/RedactorMediator.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/RedactorScreenViewsFactory.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositor.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/Common/ScreenStack.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ApplySpeedButton.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModelImpl.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedLayersContainer.h"
#include "Flows/RedactorScreen/Views/BottomControls/UndoButton.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/CustomTabBar.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollection.h"
#include "Flows/RedactorScreen/Views/Effect/EffectView.h"
#include "Flows/RedactorScreen/Views/TimeLine/MakeTimeLine.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineClock.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Media/Asset.h"

namespace vantro {

BottomControlsView::BottomControlsView(std::shared_ptr<RedactorScreenViewModel> viewModel,
                                       QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)) {
    // First of all the tab's observers: a stroke of the tool being left ends before the strip
    // saves and swaps its colours, so the stroke's own colours go into its snapshot.
    viewModel_->redactorMediator()->currentTabItem.bind(
        strokeCloser_, true, {kNew}, [this](ToolType tool, auto) { endStrokesOtherThan(tool); });
    undoButton_ = new UndoButton;
    redoButton_ = new UndoButton(nullptr, UndoButton::Direction::redo);
    redoButton_->hide();
    const auto& factory = *viewModel_->factory();
    timeLine_ = makeTimeLine(factory);
    speedModel_ = std::make_shared<SpeedControlsViewModelImpl>(factory.redactorMediator());
    speedControls_ = new SpeedControlsView(speedModel_);
    effectView_ = new EffectView;
    effectView_->setViewModel(EffectViewViewModel{factory.redactorMediator()});
    effectView_->adaptToScreen();
    effectView_->setAttribute(Qt::WA_TranslucentBackground);
    effectView_->buildCollection();
    tabBarView_ = new CustomTabBar;
    tabBarView_->setViewModel(CustomTabBarViewModel{factory.redactorMediator()});

    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    adjustToScreen();
    layOut();
    bind();
    spaceHold_ = new QTimer(this);
    spaceHold_->setSingleShot(true);
    spaceHold_->setInterval(kSpaceHoldMs);
    connect(spaceHold_, &QTimer::timeout, this, [this] {
        if (!spaceDown_ || !speedControls_->isVisible() || !isUserInteractionEnabled())
            return;
        spaceHeld_ = true;
        speedControls_->layersContainer()->applyButton()->pressBegan();
    });
    qApp->installEventFilter(this);
}

// qApp is null once the application object is gone, and then there is nothing left to unregister
// from.
BottomControlsView::~BottomControlsView() {
    if (qApp)
        qApp->removeEventFilter(this);
}

// Picks the measures for the current screen, with the members' present values as the fallback.
// Under the 844 entry, for example, the tab bar is 83 high and a panel 224, so the panel's upper
// edge lies 307 above the bottom.
void BottomControlsView::adjustToScreen() {
    struct Row {
        double speedControlsTop, tabBarHeight, musicViewHeight, undoButtonTop, undoButtonRight;
    };
    const Row row = screenValue<Row>(
        {{667, {-3, 49, 207, 68, 17}},
         {736, {-21, 49, 207, 69, 17}},
         {812, {6, 83, 211, 76, 16}},
         {844, {0, 83, 224, 80, 23}},
         {896, {-7, 83, 243, 84, 16}},
         {926, {6, 83, 255, 103, 24}}},
        {speedControlsTop_, tabBarHeight_, musicViewHeight_, undoButtonTop_, undoButtonRight_});
    speedControlsTop_ = row.speedControlsTop;
    tabBarHeight_ = row.tabBarHeight;
    musicViewHeight_ = row.musicViewHeight;
    undoButtonTop_ = row.undoButtonTop;
    undoButtonRight_ = row.undoButtonRight;
}

void BottomControlsView::layOut() {
    layout_ = new AnchorLayout(this);
    Anchors speedAnchors;
    speedAnchors.withCenterX().withTop(speedControlsTop_);
    speedAnchors.width = speedControlsSide_;
    speedAnchors.height = speedControlsSide_;
    layout_->addWidget(speedControls_, speedAnchors);
    layout_->addWidget(
        effectView_,
        Anchors().withLeft(0).withRight(0).withHeight(musicViewHeight_).withBottom(tabBarHeight_));
    effectView_->hide();
    // The effect hint stops short of the undo button above its right end.
    effectView_->keepHintClearOfRight(undoButtonRight_ + 46 + 8);
    layout_->addWidget(timeLine_, Anchors().withLeft(0).withRight(0).withTop(0).withHeight(60));
    // The time under the strip's right end (the strip is 44 high from 8).
    layout_->addWidget(new TimeLineClock(timeLine_->viewModel(), this),
                       Anchors().withTop(53).withHeight(14).withLeft(0).withRight(
                           timeLine_->rightDistance()->constant()));
    layout_->addWidget(
        undoButton_,
        Anchors().withTop(undoButtonTop_).withRight(undoButtonRight_).withWidth(46).withHeight(46));
    connect(undoButton_, &UndoButton::clicked, this, [this] { tappedOnUndo(); });
    layout_->addWidget(redoButton_, Anchors()
                                        .withTop(undoButtonTop_)
                                        .withRight(undoButtonRight_ + 46 + 4)
                                        .withWidth(46)
                                        .withHeight(46));
    connect(redoButton_, &UndoButton::clicked, this, [this] { tappedOnRedo(); });
    layout_->addWidget(tabBarView_,
                       Anchors().withLeft(0).withRight(0).withBottom(0).withHeight(tabBarHeight_));
}

// Takes the music panel after construction, since it is built elsewhere. Only the first one
// counts: a null or a second view is ignored.
void BottomControlsView::setMusicView(QWidget* musicView) {
    if (musicView_ || !musicView)
        return;
    musicView_ = musicView;
    layout_->addWidget(
        musicView_,
        Anchors().withLeft(0).withRight(0).withHeight(musicViewHeight_).withBottom(tabBarHeight_));
    // Under the timeline, the undo button and the tab bar, like the other panels.
    musicView_->stackUnder(timeLine_);
    // The panel may arrive after the music tab was chosen, when switchPanels() had nothing to
    // show, so its visibility is worked out here.
    musicView_->setVisible(viewModel_->redactorMediator()->currentTabItem.value() ==
                               ToolType::music &&
                           !speedControls_->isVisible() && !effectView_->isVisible());
    // Drops the cached list so that the next tabBarViews() includes the music panel; otherwise
    // switchPanels() would never hide it.
    tabBarViews_.clear();
}

// The panels that take turns, built on first use and kept until setMusicView() clears the list.
const QList<QWidget*>& BottomControlsView::tabBarViews() {
    if (tabBarViews_.isEmpty()) {
        tabBarViews_ = {speedControls_, effectView_};
        if (musicView_)
            tabBarViews_.append(musicView_);
    }
    return tabBarViews_;
}

// Reads back the attribute that the video binding sets, so it is true only while a video is
// loaded.
bool BottomControlsView::isUserInteractionEnabled() const {
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

// The dial is as tall as this view is wide: at a width of 390 it becomes 390 by 390.
void BottomControlsView::resizeEvent(QResizeEvent* event) {
    speedControlsSide_->setConstant(width());
    QWidget::resizeEvent(event);
}

void BottomControlsView::bind() {
    auto& hub = *viewModel_->redactorMediator();
    hub.videoAsset.bind(lifetime_, true, {kNew, kInitial}, [this](const auto& asset, auto) {
        // Like a view whose user interaction is off: touches pass to what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents, !asset);
    });
    hub.isSaved.bind(lifetime_, true, {kNew}, [this](const std::optional<bool>& saved, auto) {
        setHidden(saved.has_value());
    });
    hub.currentTabItem.bind(lifetime_, true, {kNew},
                            [this](ToolType tool, auto) { switchPanels(tool); });
    hub.isEffectUndoEnabled.bind(lifetime_, true, {kNew}, [this](bool enabled, auto) {
        if (effectView_->isVisibleTo(this))
            undoButton_->refresh(enabled);
    });
    hub.isSpeedUndoEnabled.bind(lifetime_, true, {kNew}, [this](bool enabled, auto) {
        if (speedControls_->isVisibleTo(this))
            undoButton_->refresh(enabled);
    });
    hub.isSpeedRedoEnabled.bind(lifetime_, true, {kNew}, [this](bool, auto) { refreshRedo(); });
    hub.isEffectRedoEnabled.bind(lifetime_, true, {kNew}, [this](bool, auto) { refreshRedo(); });
}

void BottomControlsView::refreshRedo() {
    const auto& hub = *viewModel_->redactorMediator();
    bool redo = false;
    if (speedControls_->isVisibleTo(this))
        redo = hub.isSpeedRedoEnabled.value();
    else if (effectView_->isVisibleTo(this))
        redo = hub.isEffectRedoEnabled.value();
    redoButton_->refresh(redo);
    redoButton_->setVisible(redo);
}

void BottomControlsView::switchPanels(ToolType tool) {
    for (auto* panel : tabBarViews())
        panel->hide();
    auto& hub = *viewModel_->redactorMediator();
    switch (tool) {
        case ToolType::speed:
            speedControls_->show();
            undoButton_->show();
            undoButton_->refresh(hub.isSpeedUndoEnabled.value());
            break;
        case ToolType::effect:
            effectView_->show();
            undoButton_->show();
            undoButton_->refresh(hub.isEffectUndoEnabled.value());
            break;
        case ToolType::music:
            if (musicView_)
                musicView_->show();
            undoButton_->hide();
            break;
    }
    refreshRedo();
}

// Ends a hold that belongs to a tool other than the given one. On the apply button a press that is
// still pending counts as well, not just one already applying.
void BottomControlsView::endStrokesOtherThan(ToolType tool) {
    if (!speedControls_ || !effectView_)
        return;
    auto* apply = speedControls_->layersContainer()->applyButton();
    if (tool != ToolType::speed && (apply->isApplying() || apply->isPressPending()))
        apply->endHold();
    auto* row = effectView_->collection();
    if (tool != ToolType::effect && row && row->isHolding())
        row->endHold();
}

// Asks the hub rather than the buttons, so it covers speed and effect strokes whatever started
// them.
bool BottomControlsView::isStrokeOpen() const {
    const auto& hub = *viewModel_->redactorMediator();
    return hub.startSpeedApplying.value().has_value() || hub.effectApplying.value() != nullptr;
}

void BottomControlsView::tappedOnUndo() {
    // An undo in the middle of a stroke would restore a snapshot under a stroke still being
    // painted; the stroke's own snapshot then lands on top of the restored one.
    if (isStrokeOpen())
        return;
    // The visible panel decides which history is stepped back; on the music tab neither is, so
    // nothing happens.
    const auto& undo = viewModel_->undoManager();
    if (speedControls_->isVisibleTo(this))
        undo->undoSpeed();
    else if (effectView_->isVisibleTo(this))
        undo->undoEffect();
}

void BottomControlsView::tappedOnRedo() {
    if (isStrokeOpen())
        return;
    const auto& undo = viewModel_->undoManager();
    if (speedControls_->isVisibleTo(this))
        undo->redoSpeed();
    else if (effectView_->isVisibleTo(this))
        undo->redoEffect();
}

// Ctrl+Shift+Z is the platform's redo; Ctrl+Y is the other binding users know.
static bool isRedoKey(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Redo))
        return true;
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) ||
           (event->key() == Qt::Key_Y && mods == Qt::ControlModifier);
}

void BottomControlsView::musicDidChange(std::optional<std::string> url) {
    viewModel_->chooseMusic(std::move(url));
    soundChanged();
}

void BottomControlsView::soundChanged() {
    auto& counter = viewModel_->redactorMediator()->soundChanged;
    counter = counter.value() + 1;
}

void BottomControlsView::videoVolumeDidChange(float volume) {
    const auto& compositor = viewModel_->videoCompositor();
    compositor->setVideoVolume(volume);
    compositor->updateAudioMix();
    soundChanged();
}

void BottomControlsView::musicVolumeDidChange(float volume) {
    const auto& compositor = viewModel_->videoCompositor();
    compositor->setMusicVolume(volume);
    compositor->updateAudioMix();
    soundChanged();
}

void BottomControlsView::openChooseMusic() {
    viewModel_->redactorMediator()->openChooseMusic = true;
}

// Sees the events of the whole application, so it first narrows them to the three key types and
// then to widgets in this view's own window. Returning true consumes the event, while false lets
// it go on to its target.
bool BottomControlsView::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    // Key events also pass through the QWindow behind the widgets; the cast drops those, so a key
    // is handled only at widget level.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed before the window's own shortcuts (Space plays and pauses elsewhere), so the
        // key press reaches us.
        if (wantsKey(key)) {
            event->accept();
            return true;
        }
        return false;
    }
    return handleKey(key);
}

bool BottomControlsView::wantsKey(QKeyEvent* event) const {
    if (!isVisible() || !isUserInteractionEnabled())
        return false;
    if (!isOnTopScreen(this))
        return false;
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // A focused button, tile or row takes Space itself.
        if (KeyboardFocus::takesActivationKeys(KeyboardFocus::focusedWidget()))
            return false;
        return speedControls_->isVisible();
    }
    return event->matches(QKeySequence::Undo) || isRedoKey(event);
}

bool BottomControlsView::handleKey(QKeyEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    auto* apply = speedControls_->layersContainer()->applyButton();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (event->isAutoRepeat())
            return spaceDown_;
        if (press) {
            // Only while the speed dial is up and takes touches (a video is loaded).
            if (!wantsKey(event))
                return false;
            spaceDown_ = true;
            spaceHold_->start();
            return true;
        }
        if (!spaceDown_)
            return false;
        spaceDown_ = false;
        if (spaceHold_->isActive()) {
            spaceHold_->stop();
            viewModel_->factory()->playersManager()->togglePlay();
        } else if (spaceHeld_) {
            spaceHeld_ = false;
            apply->pressEnded();
        }
        return true;
    }
    if (press && event->matches(QKeySequence::Undo)) {
        if (!wantsKey(event))
            return false;
        tappedOnUndo();
        return true;
    }
    if (press && isRedoKey(event)) {
        if (!wantsKey(event))
            return false;
        tappedOnRedo();
        return true;
    }
    return false;
}

}  // namespace vantro
