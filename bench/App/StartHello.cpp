// The reference for vantro_start_bench: the smallest Qt Widgets program, a window of the editor's
// size filled with the editor's background colour, which the bench waits for the same way.

#include <QApplication>
#include <QPalette>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(242, 242, 246));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(390, 844);
    window.show();
    return QApplication::exec();
}
