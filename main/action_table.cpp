#include "main/action_table.h"

#include <array>

namespace velmora {

namespace {

constexpr std::array kActions{
    ActionSpec{"OpenAction", "&Open data base", "Open data base", "Ctrl+O", 0, true},
    ActionSpec{"SaveToBitmapAction", "&Save to file", "Save as a picture", "Ctrl+Shift+S", 1, true},
    ActionSpec{"PrintAction", "&Print", "Print", "Ctrl+P", 2, true},
    ActionSpec{"ExitAction", "E&xit", "Exit", "Alt+F4", 6, true},
    ActionSpec{"AboutAction", "&About", "About", "Ctrl+A", 5, true},
    ActionSpec{"OptionsAction", "Options", "Options", "Shift+F1", 3, true},
    ActionSpec{"HelpAction", "KORVANT system help", "Help", "F1", 4, true},
    ActionSpec{"mwaction", "Management window", "", "", 12, true},
    ActionSpec{"OpenProjectAction", "Open project", "Open project", "Ctrl+F11", 7, true},
    ActionSpec{"SaveProjectAction", "Save project", "Save project", "Ctrl+S", 8, false},
    ActionSpec{"SaveProjectasAction", "Save project as", "Save project as", "Ctrl+Alt+S", 9, false},
    ActionSpec{"UndoAction", "Undo", "", "Ctrl+Z", 10, false},
    ActionSpec{"RedoAction", "Redo", "", "Ctrl+Shift+Z", 11, false},
    ActionSpec{"ClearAction", "Clear", "", "", -1, false},
    ActionSpec{"AbortAction", "Abort", "", "", -1, false},
    ActionSpec{"SSAction", "Stop", "", "", -1, false},
};

constexpr std::array kMenus{
    MenuSpec{"File1", "File", true},
    MenuSpec{"Edit7", "Edit", false},
    MenuSpec{"ools1", "Tools", false},
    MenuSpec{"Servise1", "Service", false},
    MenuSpec{"Help2", "Help", true},
};

constexpr std::array kMenuItems{
    MenuItemSpec{"File1", "Open1", "OpenAction", "", -1, true},
    MenuItemSpec{"File1", "Openproject1", "OpenProjectAction", "", -1, false},
    MenuItemSpec{"File1", "Saveproject2", "SaveProjectAction", "", -1, false},
    MenuItemSpec{"File1", "Saveproject1", "SaveProjectasAction", "", -1, false},
    MenuItemSpec{"File1", "Save1", "SaveToBitmapAction", "&Save as a picture", -1, true},
    MenuItemSpec{"File1", "Print1", "PrintAction", "", -1, true},
    MenuItemSpec{"File1", "N1", "", "", -1, true},
    MenuItemSpec{"File1", "Exit1", "ExitAction", "", -1, true},
    MenuItemSpec{"Edit7", "Undo1", "UndoAction", "", -1, true},
    MenuItemSpec{"Edit7", "re1", "RedoAction", "", -1, true},
    MenuItemSpec{"ools1", "Converter1", "", "KORVANT converter", 12, true},
    MenuItemSpec{"ools1", "Quillmap1", "", "Quillmap", 13, true},
    MenuItemSpec{"ools1", "Managementwindow1", "mwaction", "", 14, true},
    MenuItemSpec{"Servise1", "Options1", "OptionsAction", "", -1, true},
    MenuItemSpec{"Help2", "KORVANTsystemhelp1", "HelpAction", "", -1, false},
    MenuItemSpec{"Help2", "Help1", "AboutAction", "", -1, true},
};

constexpr std::array<const char *, kIconCount> kIconThemeNames{
    "document-open",        // 0 open data base
    "document-save",        // 1 save as a picture
    "document-print",       // 2 print
    "preferences-system",   // 3 options
    "help-contents",        // 4 help
    "help-about",           // 5 about
    "application-exit",     // 6 exit
    "folder-open",          // 7 open project
    "document-save",        // 8 save project
    "document-save-as",     // 9 save project as
    "edit-undo",            // 10 undo
    "edit-redo",            // 11 redo
    "system-run",           // 12 management window, converter
    "applications-graphics", // 13 Quillmap
    "window-new",           // 14 management window item
};

} // namespace

std::span<const ActionSpec> actionSpecs() { return kActions; }
std::span<const MenuSpec> menuSpecs() { return kMenus; }
std::span<const MenuItemSpec> menuItemSpecs() { return kMenuItems; }

const char *iconThemeName(int index)
{
    return index >= 0 && index < kIconCount ? kIconThemeNames[std::size_t(index)] : "";
}

} // namespace velmora
