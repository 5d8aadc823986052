#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantro {

// A question drawn inside the window, in the interface's fonts and colours: the screen dimmed,
// a card no wider than the screen with a title, a text, what else the caller puts in it and its
// buttons one under the other. The screens under it keep still while it is up (it is a presented
// screen) and take no click; Esc answers with the cancel button, Enter presses the focused button
// (else the primary one). It goes away by
// itself once answered.
class AppDialog final : public QWidget {
    Q_OBJECT

  public:
    enum class Role { primary, secondary };

    // Over the screen WIDGET is drawn in (its window, or the screen in a scaled window).
    explicit AppDialog(QWidget* over);

    void setTitle(const QString& title);
    void setText(const QString& text);
    // Placed between the text and the buttons; the dialog takes it.
    void addContent(QWidget* content);
    QPushButton* addButton(const QString& text, Role role = Role::secondary);
    // The button Esc and a click outside the card stand for; none: they close with no button.
    void setCancelButton(QPushButton* button) { cancel_ = button; }

    QLabel* titleLabel() const { return title_; }
    QLabel* textLabel() const { return text_; }
    QWidget* card() const { return card_; }
    const QList<QPushButton*>& buttons() const { return buttons_; }
    // The width the card's texts and content get, in pixels.
    int contentWidth() const;

    // Shows it with the keyboard on the first primary button (else the first button).
    void open();
    // Answers with BUTTON (none: closed without an answer) and goes.
    void finish(QPushButton* button);

  signals:
    void finished(QPushButton* clicked);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void place();
    int cardWidth() const;

    QWidget* card_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    QList<QPushButton*> buttons_;
    QPointer<QPushButton> cancel_;
    QPointer<QWidget> focusBefore_;
    bool finished_ = false;
};

}  // namespace vantro
