// velmora-batch's entry point.  render opens the main window on the
// offscreen platform, started only once its command line and project have
// been found good; every other command needs no GUI at all.
#include "batch/batch_core.h"
#include "batch/file_names.h"

#ifdef VELMORA_BATCH_GUI
#include "batch/render.h"
#include "main/application.h"
#endif

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Standard error carries the program's own messages only; Qt's notes about
// its environment (a missing runtime folder, fonts ...) are left out.
void qtMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(qtMessages);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << velmora::batch::decodeArgument(argv[i]); // file names as bytes, without loss

    std::unique_ptr<QCoreApplication> app;
#ifdef VELMORA_BATCH_GUI
    velmora::batch::setRenderer(&velmora::batch::renderProject);
    if (velmora::batch::wantsRender(arguments)) {
        velmora::batch::setGuiStarter([&] {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<velmora::Application>(argc, argv);
        });
    }
#endif
    if (!velmora::batch::wantsRender(arguments))
        app = std::make_unique<QCoreApplication>(argc, argv);
    std::ios::sync_with_stdio(false);
    const int code = velmora::batch::run(arguments, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
