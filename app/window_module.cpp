#include "app/window_set.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>

namespace velmora {

QString windowModuleFileName() { return QStringLiteral(VELMORA_WINDOW_MODULE_FILE); }

QString programFolder()
{
    // The kernel's own link names the executable with every symbolic link
    // resolved, wherever the program was started from.
    const QFileInfo exe(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    return exe.fileName().isEmpty() ? QString() : exe.absolutePath();
}

const WindowModule *loadWindowModule(const QString &fileName, QString *error)
{
    const auto fail = [&](const QString &text) -> const WindowModule * {
        if (error)
            *error = text;
        return nullptr;
    };
    // Always a path with a folder: dlopen searches the library path only for
    // a bare name, and the module is never taken from anywhere else.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(path);
    if (fileName.isEmpty() || !QFileInfo(path).isFile())
        return fail(QCoreApplication::translate("velmora::WindowModule", "The file %1 is missing.").arg(shown));
    // Bound at once: a symbol missing from it shows now, not in the middle
    // of a window's work.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        return fail(QCoreApplication::translate("velmora::WindowModule", "The file %1 could not be loaded: %2")
                        .arg(shown, QString::fromLocal8Bit(reason ? reason : "")));
    }
    using Entry = const WindowModule *(*)(int);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "velmora_window_module"));
    if (!entry) {
        dlclose(library);
        return fail(
            QCoreApplication::translate("velmora::WindowModule", "The file %1 is not a part of VELMORA.").arg(shown));
    }
    const WindowModule *module = entry(kWindowModuleVersion);
    if (!module || module->version != kWindowModuleVersion || !module->build ||
        std::strcmp(module->build, VELMORA_WINDOW_MODULE_BUILD) != 0 || !module->createWindowSet ||
        !module->renderSvgImage) {
        // Its code may already be bound to ours; it is left loaded but never
        // called.
        return fail(
            QCoreApplication::translate("velmora::WindowModule", "The file %1 belongs to another version of VELMORA.")
                .arg(shown));
    }
    return module;
}

} // namespace velmora
