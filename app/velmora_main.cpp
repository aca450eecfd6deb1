// VELMORA's entry point: the window flow creates the main window, runs the
// start window and shows the main window; the message loop then runs until
// the main window closes or "Exit" ends the program.
#include "app/window_flow.h"

#include "main/application.h"

#include <QtGlobal>

int main(int argc, char **argv)
{
    velmora::Application app(argc, argv);
    // The icons and pictures live in the static GUI library; naming them
    // here keeps the linker from leaving them out.
    Q_INIT_RESOURCE(velmora);
    Q_INIT_RESOURCE(app);
    velmora::Application::setApplicationName(QStringLiteral("VELMORA"));
    velmora::WindowFlow flow;
    if (!flow.start())
        return 0;
    return app.exec();
}
