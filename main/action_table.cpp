/*
 * Holds the main window's actions, menus and menu items as constant tables and hands them out as
 * spans. The tables refer to each other by text and number: a menu item names its menu and its
 * action, and the icon fields index the theme names below. The compiler checks none of these
 * links, so a renamed action or a moved icon has to be followed up in the other tables by hand.
 * Captions go through QT_TRANSLATE_NOOP, which only marks them for translation and leaves the
 * source text in the table.
 */
#include "main/action_table.h"

#include <QCoreApplication>

#include <array>

namespace velmora {

namespace {

// Captions, hints and menu titles are translated where the window creates
// its actions and menus (context velmora::TForm1).
constexpr std::array kActions{
    ActionInfo{"OpenAction", QT_TRANSLATE_NOOP("velmora::TForm1", "&Open data base"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Open data base"), "Ctrl+O", 0, true},
    ActionInfo{"SaveToBitmapAction", QT_TRANSLATE_NOOP("velmora::TForm1", "&Save to file"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Save as a picture"), "Ctrl+Shift+S", 1, true},
    ActionInfo{"PrintAction", QT_TRANSLATE_NOOP("velmora::TForm1", "&Print"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Print"), "Ctrl+P", 2, true},
    ActionInfo{"ExitAction", QT_TRANSLATE_NOOP("velmora::TForm1", "E&xit"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Exit"), "Alt+F4", 6, true},
    ActionInfo{"AboutAction", QT_TRANSLATE_NOOP("velmora::TForm1", "&About"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "About"), "Ctrl+A", 5, true},
    ActionInfo{"OptionsAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Options"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Options"), "Shift+F1", 3, true},
    ActionInfo{"HelpAction", QT_TRANSLATE_NOOP("velmora::TForm1", "KORVANT system help"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Help"), "F1", 4, true},
    ActionInfo{"mwaction", QT_TRANSLATE_NOOP("velmora::TForm1", "Management window"), "", "", 12, true},
    ActionInfo{"OpenProjectAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Open project"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Open project"), "Ctrl+F11", 7, true},
    ActionInfo{"SaveProjectAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Save project"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Save project"), "Ctrl+S", 8, false},
    ActionInfo{"SaveProjectasAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Save project as"),
               QT_TRANSLATE_NOOP("velmora::TForm1", "Save project as"), "Ctrl+Alt+S", 9, false},
    ActionInfo{"UndoAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Undo"), "", "Ctrl+Z", 10, false},
    ActionInfo{"RedoAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Redo"), "", "Ctrl+Shift+Z", 11, false},
    ActionInfo{"ClearAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Clear"), "", "", -1, false},
    ActionInfo{"AbortAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Abort"), "", "", -1, false},
    ActionInfo{"SSAction", QT_TRANSLATE_NOOP("velmora::TForm1", "Stop"), "", "", -1, false},
};

// The names are keys as well as object names: the first field of each kMenuItems row repeats one
// of them letter for letter, odd spellings such as "ools1" included. Edit7, ools1 and Servise1
// start hidden although they have items, some of them marked visible.
constexpr std::array kMenus{
    MenuInfo{"File1", QT_TRANSLATE_NOOP("velmora::TForm1", "File"), true},
    MenuInfo{"Edit7", QT_TRANSLATE_NOOP("velmora::TForm1", "Edit"), false},
    MenuInfo{"ools1", QT_TRANSLATE_NOOP("velmora::TForm1", "Tools"), false},
    MenuInfo{"Servise1", QT_TRANSLATE_NOOP("velmora::TForm1", "Service"), false},
    MenuInfo{"Help2", QT_TRANSLATE_NOOP("velmora::TForm1", "Help"), true},
};

// Rows of one menu stand together. A row with an action and an empty caption shows the action's
// own caption; Save1 has both, so its caption replaces that of SaveToBitmapAction. Converter1 and
// Quillmap1 carry no action and bring their own caption and icon, while N1 has neither caption nor
// action, being the separator. Managementwindow1 has icon 14 here although mwaction itself has
// icon 12.
constexpr std::array kMenuItems{
    MenuItemInfo{"File1", "Open1", "OpenAction", "", -1, true},
    MenuItemInfo{"File1", "Openproject1", "OpenProjectAction", "", -1, false},
    MenuItemInfo{"File1", "Saveproject2", "SaveProjectAction", "", -1, false},
    MenuItemInfo{"File1", "Saveproject1", "SaveProjectasAction", "", -1, false},
    MenuItemInfo{"File1", "Save1", "SaveToBitmapAction", QT_TRANSLATE_NOOP("velmora::TForm1", "&Save as a picture"), -1,
                 true},
    MenuItemInfo{"File1", "Print1", "PrintAction", "", -1, true},
    MenuItemInfo{"File1", "N1", "", "", -1, true},
    MenuItemInfo{"File1", "Exit1", "ExitAction", "", -1, true},
    MenuItemInfo{"Edit7", "Undo1", "UndoAction", "", -1, true},
    MenuItemInfo{"Edit7", "re1", "RedoAction", "", -1, true},
    MenuItemInfo{"ools1", "Converter1", "", QT_TRANSLATE_NOOP("velmora::TForm1", "KORVANT converter"), 12, true},
    MenuItemInfo{"ools1", "Quillmap1", "", QT_TRANSLATE_NOOP("velmora::TForm1", "Quillmap"), 13, true},
    MenuItemInfo{"ools1", "Managementwindow1", "mwaction", "", 14, true},
    MenuItemInfo{"Servise1", "Options1", "OptionsAction", "", -1, true},
    MenuItemInfo{"Help2", "KORVANTsystemhelp1", "HelpAction", "", -1, false},
    MenuItemInfo{"Help2", "Help1", "AboutAction", "", -1, true},
};

// The position is the icon number used in the tables above: PrintAction's 2 leads to
// "document-print". A name put in the middle would shift the icons after it, so new ones belong at
// the end, with kIconCount raised to match; a count above the number of names would leave null
// pointers in the array.
constexpr std::array<const char *, kIconCount> kIconThemeNames{
    "document-open",         // 0 open data base
    "document-save",         // 1 save as a picture
    "document-print",        // 2 print
    "preferences-system",    // 3 options
    "help-contents",         // 4 help
    "help-about",            // 5 about
    "application-exit",      // 6 exit
    "folder-open",           // 7 open project
    "document-save",         // 8 save project
    "document-save-as",      // 9 save project as
    "edit-undo",             // 10 undo
    "edit-redo",             // 11 redo
    "system-run",            // 12 management window, converter
    "applications-graphics", // 13 Quillmap
    "window-new",            // 14 management window item
};

} // namespace

// The three spans point into constants of static storage, so they stay valid for the whole run.
std::span<const ActionInfo> actionTable() { return kActions; }
std::span<const MenuInfo> menuTable() { return kMenus; }
std::span<const MenuItemInfo> menuItemTable() { return kMenuItems; }

const char *iconThemeName(int index)
{
    // The -1 of entries without an icon, like a number from kIconCount up, gives an empty string
    // and never null.
    return index >= 0 && index < kIconCount ? kIconThemeNames[std::size_t(index)] : "";
}

} // namespace velmora
