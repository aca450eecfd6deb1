#pragma once
// The main window's actions and menus as data: captions, hints, shortcuts,
// icons and start states, and which menu item carries which action.
#include <QString>

#include <span>

namespace velmora {

struct ActionInfo {
    const char *name;
    const char *caption;
    const char *hint; // empty: none
    const char *keys; // portable text of the shortcut, empty: none
    int icon;         // index in ImageList2, -1: none
    bool enabled;
};

std::span<const ActionInfo> actionTable();

// One item of the main menu: it carries an action (by name) or, for the
// Tools menu, stands alone with its own caption, icon and click handler.
struct MenuItemInfo {
    const char *menu;    // objectName of the menu
    const char *name;    // objectName of the item; "N1" is the separator
    const char *action;  // carried action, or empty
    const char *caption; // own caption, or empty to show the action's
    int icon;            // own icon, -1: the action's
    bool visible;
};

struct MenuInfo {
    const char *name;
    const char *caption;
    bool visible;
};

std::span<const MenuInfo> menuTable();
std::span<const MenuItemInfo> menuItemTable();

// Theme names of the fifteen icons, with our own pictures as the fallback.
const char *iconThemeName(int index);
inline constexpr int kIconCount = 15;

} // namespace velmora
