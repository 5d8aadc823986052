#include "Flows/Common/DesktopWindow.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

namespace vantro {

QWidget* desktopWindow(QWidget* widget) {
    QWidget* window = widget ? widget->window() : nullptr;
    // A proxy within a proxy is not made here, but it costs nothing to follow it out.
    while (window) {
        QGraphicsProxyWidget* proxy = window->graphicsProxyWidget();
        if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
            break;
        window = proxy->scene()->views().constFirst()->window();
    }
    return window;
}

}  // namespace vantro
