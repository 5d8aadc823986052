#include "App/WindowFrame.h"

#include <QCloseEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "App/ScreenAccessBridge.h"
#include "Flows/Common/Colors.h"

namespace vantro {

namespace {
// The editor's own background, around the screen when the window's shape differs from it.
const QColor kLetterbox = rgb255(242, 242, 246);
// The frame may be made this small, against the screen's size in points.
constexpr double kSmallestScale = 0.3;
// Time for the window manager to decorate a new window before its size is checked again.
constexpr int kDecorationWaitMs = 150;

// The screen's stand-in in the scene. It keeps every press it is given, as a window would: a
// widget that lets a press pass (a tile reacting on release) still gets its release.
class ScreenProxy final : public QGraphicsProxyWidget {
  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        QGraphicsProxyWidget::mousePressEvent(event);
        event->accept();
    }
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override {
        QGraphicsProxyWidget::mouseDoubleClickEvent(event);
        event->accept();
    }
};
}  // namespace

WindowFrame::WindowFrame(QWidget* screen)
    : screen_(screen), scene_(new QGraphicsScene(this)), view_(new QGraphicsView(scene_, this)) {
    // Before anything asks assistive technology about the view.
    proxy_ = new ScreenProxy;
    new ScreenAccessBridge(view_, proxy_, screen);
    setWindowTitle(screen->windowTitle());
    setAttribute(Qt::WA_DeleteOnClose, false);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setAlignment(Qt::AlignCenter);
    view_->setBackgroundBrush(kLetterbox);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                          QPainter::TextAntialiasing);
    view_->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    view_->setFocusPolicy(Qt::StrongFocus);
    scene_->setBackgroundBrush(kLetterbox);
    proxy_->setWidget(screen);
    scene_->addItem(proxy_);
    proxy_->setFocusPolicy(Qt::StrongFocus);
    // The screen is drawn at its own size in points and the picture scaled: widgets with a
    // graphics effect (the bar's shadowed icons) are cut when drawn through a scaled painter.
    proxy_->setCacheMode(QGraphicsItem::ItemCoordinateCache);
    scene_->setFocusItem(proxy_);
    scene_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(screen->size())));
    const QSize points = screen->size();
    setMinimumSize(static_cast<int>(std::ceil(points.width() * kSmallestScale)),
                   static_cast<int>(std::ceil(points.height() * kSmallestScale)));
    resize(points);
    auto* fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
    fullScreen->setContext(Qt::ApplicationShortcut);
    connect(fullScreen, &QShortcut::activated, this, &WindowFrame::toggleFullScreen);
}

WindowFrame::~WindowFrame() {
    release();
}

void WindowFrame::release() {
    if (proxy_) {
        proxy_->setWidget(nullptr);
        delete proxy_;
        proxy_ = nullptr;
    }
}

QSize WindowFrame::fittingSize(QSizeF points, double preferred, QSize available, QSize decoration) {
    double scale = preferred > 0 ? preferred : 1;
    if (available.isValid() && !available.isEmpty()) {
        const QSize frame = decoration.isValid() ? decoration : QSize(0, 0);
        const double width = available.width() - frame.width();
        const double height = available.height() - frame.height();
        scale = std::min({scale, width / points.width(), height / points.height()});
    }
    scale = std::max(scale, kSmallestScale);
    // Whole pixels, never more than fits (the small term absorbs rounding in the scale).
    return QSize(static_cast<int>(std::floor(points.width() * scale + 1e-6)),
                 static_cast<int>(std::floor(points.height() * scale + 1e-6)));
}

void WindowFrame::openAt(double preferred) {
    QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = where ? where->availableGeometry() : QRect();
    const QSizeF points(screen_->size());
    const QSize size = fittingSize(points, preferred, available.size());
    resize(size);
    if (available.isValid())
        move(available.topLeft() + QPoint((available.width() - size.width()) / 2,
                                          (available.height() - size.height()) / 2));
    show();
    activateWindow();
    view_->setFocus();
    // Once decorated, the window and its title bar together must still fit the desktop.
    QPointer<WindowFrame> self(this);
    QTimer::singleShot(kDecorationWaitMs, this, [self, preferred, points, available, size] {
        // A window resized meanwhile (by the user) keeps the size it was given.
        if (!self || !available.isValid() || self->isMaximized() || self->isFullScreen() ||
            self->size() != size)
            return;
        const QSize decoration = self->frameGeometry().size() - self->size();
        if (decoration.isEmpty() && self->frameGeometry().contains(self->geometry()))
            return;
        const QSize fits = fittingSize(points, preferred, available.size(), decoration);
        if (fits.width() < self->width() || fits.height() < self->height()) {
            self->resize(fits);
            self->move(available.topLeft() +
                       QPoint((available.width() - fits.width() - decoration.width()) / 2,
                              (available.height() - fits.height() - decoration.height()) / 2));
        }
    });
}

void WindowFrame::toggleFullScreen() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

QRectF WindowFrame::contentRect() const {
    return rectOnFrame(screen_);
}

QRectF WindowFrame::rectOnFrame(const QWidget* widget) const {
    if (!widget || !proxy_)
        return {};
    const QPointF origin = widget->mapTo(screen_, QPoint(0, 0));
    const QRectF inScene = proxy_->mapRectToScene(QRectF(origin, QSizeF(widget->size())));
    const QRectF inView = view_->viewportTransform().mapRect(inScene);
    return inView.translated(view_->viewport()->pos() + view_->pos());
}

void WindowFrame::resizeEvent(QResizeEvent*) {
    view_->setGeometry(rect());
    fit();
}

void WindowFrame::fit() {
    const QSizeF points(screen_->size());
    if (points.isEmpty())
        return;
    const double scale = std::min(width() / points.width(), height() / points.height());
    view_->setTransform(QTransform::fromScale(scale, scale));
    view_->setSceneRect(QRectF(QPointF(0, 0), points));
    if (scale != scale_) {
        scale_ = scale;
        emit contentScaleChanged(scale);
    }
}

void WindowFrame::closeEvent(QCloseEvent* event) {
    if (closeRequest_ && !closeRequest_()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace vantro
