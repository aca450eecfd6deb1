#include "main/action_table.h"

#include <array>

namespace velmora {

namespace {

constexpr std::array kActions{
    ActionInfo{"OpenAction", "&Open data base", "Open data base", "Ctrl+O", 0, true},
    ActionInfo{"SaveToBitmapAction", "&Save to file", "Save as a picture", "Ctrl+Shift+S", 1, true},
    ActionInfo{"PrintAction", "&Print", "Print", "Ctrl+P", 2, true},
    ActionInfo{"ExitAction", "E&xit", "Exit", "Alt+F4", 6, true},
    ActionInfo{"AboutAction", "&About", "About", "Ctrl+A", 5, true},
    ActionInfo{"OptionsAction", "Options", "Options", "Shift+F1", 3, true},
    ActionInfo{"HelpAction", "KORVANT system help", "Help", "F1", 4, true},
    ActionInfo{"mwaction", "Management window", "", "", 12, true},
    ActionInfo{"OpenProjectAction", "Open project", "Open project", "Ctrl+F11", 7, true},
    ActionInfo{"SaveProjectAction", "Save project", "Save project", "Ctrl+S", 8, false},
    ActionInfo{"SaveProjectasAction", "Save project as", "Save project as", "Ctrl+Alt+S", 9, false},
    ActionInfo{"UndoAction", "Undo", "", "Ctrl+Z", 10, false},
    ActionInfo{"RedoAction", "Redo", "", "Ctrl+Shift+Z", 11, false},
    ActionInfo{"ClearAction", "Clear", "", "", -1, false},
    ActionInfo{"AbortAction", "Abort", "", "", -1, false},
    ActionInfo{"SSAction", "Stop", "", "", -1, false},
};

constexpr std::array kMenus{
    MenuInfo{"File1", "File", true},
    MenuInfo{"Edit7", "Edit", false},
    MenuInfo{"ools1", "Tools", false},
    MenuInfo{"Servise1", "Service", false},
    MenuInfo{"Help2", "Help", true},
};

constexpr std::array kMenuItems{
    MenuItemInfo{"File1", "Open1", "OpenAction", "", -1, true},
    MenuItemInfo{"File1", "Openproject1", "OpenProjectAction", "", -1, false},
    MenuItemInfo{"File1", "Saveproject2", "SaveProjectAction", "", -1, false},
    MenuItemInfo{"File1", "Saveproject1", "SaveProjectasAction", "", -1, false},
    MenuItemInfo{"File1", "Save1", "SaveToBitmapAction", "&Save as a picture", -1, true},
    MenuItemInfo{"File1", "Print1", "PrintAction", "", -1, true},
    MenuItemInfo{"File1", "N1", "", "", -1, true},
    MenuItemInfo{"File1", "Exit1", "ExitAction", "", -1, true},
    MenuItemInfo{"Edit7", "Undo1", "UndoAction", "", -1, true},
    MenuItemInfo{"Edit7", "re1", "RedoAction", "", -1, true},
    MenuItemInfo{"ools1", "Converter1", "", "KORVANT converter", 12, true},
    MenuItemInfo{"ools1", "Quillmap1", "", "Quillmap", 13, true},
    MenuItemInfo{"ools1", "Managementwindow1", "mwaction", "", 14, true},
    MenuItemInfo{"Servise1", "Options1", "OptionsAction", "", -1, true},
    MenuItemInfo{"Help2", "KORVANTsystemhelp1", "HelpAction", "", -1, false},
    MenuItemInfo{"Help2", "Help1", "AboutAction", "", -1, true},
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

std::span<const ActionInfo> actionTable() { return kActions; }
std::span<const MenuInfo> menuTable() { return kMenus; }
std::span<const MenuItemInfo> menuItemTable() { return kMenuItems; }

const char *iconThemeName(int index)
{
    return index >= 0 && index < kIconCount ? kIconThemeNames[std::size_t(index)] : "";
}

} // namespace velmora
