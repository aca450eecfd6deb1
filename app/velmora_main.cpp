// VELMORA's entry point: the window flow creates the main window, runs the
// start window and shows the main window; the message loop then runs until
// the main window closes or "Exit" ends the program.
#include "app/window_flow.h"

#include "main/application.h"
#include "main/translation.h"

#include <QLocale>

int main(int argc, char **argv)
{
    velmora::Application app(argc, argv);
    velmora::Application::setApplicationName(QStringLiteral("VELMORA"));
    // Russian for a Russian locale, English otherwise.
    velmora::installTranslation(QLocale::system());
    velmora::WindowFlow flow;
    if (!flow.start())
        return 0;
    return app.exec();
}
