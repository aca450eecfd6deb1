// velmora-batch's entry point.  render opens the main window on the
// offscreen platform; every other command needs no GUI at all.
#include "batch/batch_core.h"

#ifdef VELMORA_BATCH_GUI
#include "main/application.h"
#endif

#include <QCoreApplication>

#include <iostream>
#include <memory>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    std::unique_ptr<QCoreApplication> app;
#ifdef VELMORA_BATCH_GUI
    if (velmora::batch::wantsRender(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<velmora::Application>(argc, argv);
    }
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-batch"));
    std::ios::sync_with_stdio(false);
    return velmora::batch::run(arguments, std::cout, std::cerr);
}
