#pragma once
// Buttons and menu items that stand for an action: they show its caption
// (and, for menu items, its icon and shortcut) and follow its enabled state;
// pressing them executes the action.
#include <QString>

class QAbstractButton;
class QAction;
class QObject;

namespace velmora {

// The button shows the action's caption and enabled state; a click triggers
// the action.
void bindButton(QAbstractButton *button, QAction *action);

// A menu item of its own (objectName `name`) that mirrors `action`.  It shows
// the action's shortcut as text but does not hold it, so the one shortcut of
// the action stays unambiguous.  `caption` replaces the action's caption
// when not empty.
QAction *makeMenuItem(QAction *action, const QString &name, const QString &caption, QObject *parent);

} // namespace velmora
