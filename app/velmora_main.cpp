// VELMORA's entry point: the window flow runs the start window, creates the
// main window behind it (from the window module beside the program) and
// shows the main window; the message loop then runs until the main window
// closes or "Exit" ends the program.  A window module that cannot be loaded
// ends the program with status 1, after it has said so.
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
        return flow.windowsMissing() ? 1 : 0;
    return app.exec();
}
