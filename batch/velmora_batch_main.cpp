// The entry point of velmora-batch and of velmora-batch-render.
// velmora-batch (Qt Core only) runs table, series, convert and every help;
// for render it runs velmora-batch-render from its own folder in its place,
// with the same arguments.  velmora-batch-render (VELMORA_BATCH_GUI, linked
// with the window) opens the main window on the offscreen platform, started
// only once its command line and project have been found good.
#include "batch/batch_core.h"
#include "batch/file_names.h"

#ifdef VELMORA_BATCH_GUI
#include "batch/render.h"
#include "main/application.h"
#elif defined(VELMORA_BATCH_RENDER_PROGRAM)
#include "batch/render_program.h"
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
#if !defined(VELMORA_BATCH_GUI) && defined(VELMORA_BATCH_RENDER_PROGRAM)
    if (velmora::batch::wantsRender(arguments)) {
        std::string why;
        const std::filesystem::path folder = velmora::batch::ownProgramFolder(&why);
        if (!folder.empty())
            why = velmora::batch::execRenderProgram(folder, argv); // returns only on failure
        velmora::batch::setRenderProgramFailure(why);
    }
#endif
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
