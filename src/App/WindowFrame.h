#pragma once

#include <QWidget>

#include <functional>

class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;

namespace vantro {

// The desktop window around the phone screen. The screen keeps its size in points and its
// layout; the frame draws it scaled to fit, centred, with the rest of the window in the editor's
// background colour. The frame can be resized, maximised and put in full screen (F11).
class WindowFrame final : public QWidget {
    Q_OBJECT

  public:
    // Asked when the user closes the frame; false keeps it open.
    using CloseRequest = std::function<bool()>;

    // SCREEN (a widget without a parent) is shown inside; it stays the caller's.
    explicit WindowFrame(QWidget* screen);
    ~WindowFrame() override;

    void setCloseRequest(CloseRequest request) { closeRequest_ = std::move(request); }
    // Gives the screen back to its owner (before the frame or the screen goes).
    void release();

    // Size for a scale of PREFERRED, made smaller when that does not fit AVAILABLE (the
    // screen's free area, without the window manager's decorations DECORATION).
    static QSize fittingSize(QSizeF points, double preferred, QSize available,
                             QSize decoration = {});
    // Opens at PREFERRED times the screen's size in points, or smaller to fit the desktop.
    void openAt(double preferred);
    void toggleFullScreen();

    // How much the screen is enlarged (1: one pixel a point).
    double contentScale() const { return scale_; }
    // Where the screen is drawn, in this frame's coordinates.
    QRectF contentRect() const;
    // Where the descendant WIDGET of the screen is drawn, in this frame's coordinates.
    QRectF rectOnFrame(const QWidget* widget) const;

  signals:
    void contentScaleChanged(double scale);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void fit();

    QWidget* screen_;
    QGraphicsScene* scene_;
    QGraphicsView* view_;
    QGraphicsProxyWidget* proxy_ = nullptr;
    CloseRequest closeRequest_;
    double scale_ = 1;
};

}  // namespace vantro
