// The minimal Qt Widgets program VELMORA's start-up is held against: a
// QApplication and an empty QMainWindow, built with the project's flags and
// ended after its first paint as VELMORA is (main/first_paint.h).
#include "main/first_paint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::FirstPaintExit::installIfAsked(&app);
    QMainWindow window;
    window.resize(865, 622);
    window.show();
    return app.exec();
}
