#include "App/AppStoreReviewImpl.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QPointer>

namespace vantro {

AppStoreReviewImpl::AppStoreReviewImpl(std::shared_ptr<AppStoreReviewController> controller)
    : queue_(nullptr), controller_(std::move(controller)) {}

AppStoreReviewImpl::AppStoreReviewImpl(MainQueue& queue,
                                       std::shared_ptr<AppStoreReviewController> controller)
    : queue_(&queue), controller_(std::move(controller)) {}

std::shared_ptr<AppStoreReviewImpl> AppStoreReviewImpl::make(
    std::shared_ptr<UserDefaults> defaults) {
    return std::make_shared<AppStoreReviewImpl>(
        AppStoreReviewController::withSettings(std::move(defaults)));
}

void AppStoreReviewImpl::requestReview() {
    // The queued work uses local copies, not this, so it does not depend on this object still
    // existing; the copies also keep the controller alive until then.
    MainQueue* queue = queue_;
    std::shared_ptr<AppStoreReviewController> controller = controller_;
    auto later = [queue](double delay, MainQueue::Work work) {
        if (queue) {
            queue->asyncAfter(delay, std::move(work));
        } else {
            mainQueue().asyncAfter(delay, std::move(work));
        }
    };
    later(0, [later, controller] {
        QPointer<QWidget> window = firstWindow();
        if (!window)
            return;
        // The window can be destroyed during the wait; the QPointer is then null and no prompt is
        // used up.
        later(kDelaySeconds, [controller, window] {
            if (window)
                controller->requestReview(window);
        });
    });
}

QWidget* AppStoreReviewImpl::firstWindow() {
    // The screen drawn scaled inside the desktop window, where the prompt is drawn too.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->graphicsProxyWidget() && widget->isVisible())
            return widget;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && (type == Qt::Window || type == Qt::Widget) &&
            !qobject_cast<QDialog*>(widget))
            return widget;
    }
    return nullptr;
}

}  // namespace vantro
