#include "App/AppStoreReviewImpl.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace vantro {

AppStoreReviewImpl::AppStoreReviewImpl(MainQueue& queue, AppStoreReviewController& controller)
    : queue_(queue), controller_(controller) {}

std::shared_ptr<AppStoreReviewImpl> AppStoreReviewImpl::make() {
    return std::make_shared<AppStoreReviewImpl>(mainQueue(), AppStoreReviewController::shared());
}

void AppStoreReviewImpl::requestReview() {
    MainQueue& queue = queue_;
    AppStoreReviewController& controller = controller_;
    queue.async([&queue, &controller] {
        QPointer<QWidget> window = firstWindow();
        if (!window)
            return;
        queue.asyncAfter(kDelaySeconds, [&controller, window] {
            if (window)
                controller.requestReview(window);
        });
    });
}

QWidget* AppStoreReviewImpl::firstWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && (type == Qt::Window || type == Qt::Widget) &&
            !qobject_cast<QDialog*>(widget))
            return widget;
    }
    return nullptr;
}

}  // namespace vantro
