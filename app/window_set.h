#pragma once
// The windows behind the start window: the main window with its pages and
// charts, the options window, the About box, the demonstration and the
// management window.  The program builds them only after the start window's
// first paint, from its window module, a library beside the executable that
// it loads then (libvelmora_window.so), so that starting the program binds
// nothing the start window does not need.  Tests and tools link the same
// code in and reach it without loading anything.
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace velmora {

class WindowFlow;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TAboutBox;

// What the window flow asks of the windows behind the start window.
class WindowSet {
public:
    virtual ~WindowSet() = default;

    virtual TForm1 *mainWindow() const = 0;
    virtual TForm2 *demonstrationWindow() const = 0;
    virtual TForm3 *managementWindow() const = 0;
    virtual TForm4 *optionsWindow() const = 0;
    virtual TAboutBox *aboutBox() const = 0;

    // The end of the start-up run: the main window laid out and shown
    // maximised.
    virtual void showMainWindow() = 0;
    // "Worker" in the start window: the management window stands in for it.
    virtual void showManagementWindow() = 0;
    // "Demonstration" in the start window.
    virtual void startDemonstration() = 0;
    virtual void showOptions() = 0;
    virtual void showAbout() = 0;
    // Frees the secondary windows, the start window among them (in the
    // order they always went), when the main window closes.
    virtual void freeSecondaryWindows() = 0;
};

// The entries of a window module.  A module answers only for the version it
// was built for, and names its build, so that a module left over from
// another build is refused rather than called.
constexpr int kWindowModuleVersion = 1;
#define VELMORA_WINDOW_MODULE_BUILD "velmora-window-1 Qt " QT_VERSION_STR

struct WindowModule {
    int version;
    const char *build; // VELMORA_WINDOW_MODULE_BUILD of the module
    // The windows behind the start window of `flow`, created now.
    WindowSet *(*createWindowSet)(WindowFlow &flow);
    // An SVG picture drawn at a size and device pixel ratio (see
    // look::renderSvgImage): for start pictures not drawn at build time.
    QImage (*renderSvgImage)(const QString &fileName, const QSize &size, qreal ratio);
};

// The entries as linked into this binary (the module's own, and tests').
const WindowModule &linkedWindowModule();

// The program's window module: in the program, loaded from its own folder
// on the first call (later calls give the same answer); where the windows
// are linked in, those.  Null when it cannot be loaded; *error then says
// why, in the interface language.
const WindowModule *windowModule(QString *error = nullptr);

// Loads a window module from the file given (RTLD_NOW) and checks its
// version and build.  Null with the reason in *error when the file is
// missing, is no library, lacks the entry point, or is of another build.
// A library once loaded stays loaded.
const WindowModule *loadWindowModule(const QString &fileName, QString *error);

// The file name of the program's window module (no folder).
QString windowModuleFileName();

// The folder of the running executable, from /proc/self/exe (symbolic
// links resolved); empty if it cannot be read.  Unlike
// QCoreApplication::applicationDirPath(), never guessed from argv[0] and
// PATH, so the module can only come from where the program is.
QString programFolder();

} // namespace velmora

// A module's entry point, found with dlsym: its entries for `version`, or
// null when it was built for another one.
extern "C" const velmora::WindowModule *velmora_window_module(int version);
