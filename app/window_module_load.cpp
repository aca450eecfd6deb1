// The program's window module, loaded from the program's own folder the
// first time the windows behind the start window are asked for.  Only the
// program links this file; tests and tools link the windows in
// (window_module_linked.cpp).
#include "app/window_set.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora {

const WindowModule *windowModule(QString *error)
{
    struct Loaded {
        const WindowModule *module = nullptr;
        QString error;
    };
    static const Loaded loaded = [] {
        Loaded result;
        const QString folder = programFolder();
        if (folder.isEmpty())
            result.error =
                QCoreApplication::translate("velmora::WindowModule", "The folder of the program could not be found.");
        else
            result.module = loadWindowModule(QDir(folder).filePath(windowModuleFileName()), &result.error);
        return result;
    }();
    if (!loaded.module && error)
        *error = loaded.error;
    return loaded.module;
}

} // namespace velmora
