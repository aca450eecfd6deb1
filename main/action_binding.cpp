/*
 * Each button or menu item gets its look through a sync lambda, run once at binding and again on
 * each change the action signals. Presses go the other way, through the action's trigger(), so the
 * action stays the one holder of state.
 */
#include "main/action_binding.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>

namespace velmora {

void bindButton(QAbstractButton *button, QAction *action)
{
    auto sync = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        // A tooltip that only repeats the caption is left out.
        button->setToolTip(action->toolTip() == action->text() ? QString() : action->toolTip());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(action, &QAction::enabledChanged, button, sync);
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

QAction *makeMenuItem(QAction *action, const QString &name, const QString &caption, QObject *parent)
{
    auto *item = new QAction(parent);
    item->setObjectName(name);
    auto sync = [item, action, caption] {
        // `caption` is a copy taken at creation, so a later change of the action's text doesn't
        // reach an item that has its own.
        QString text = caption.isEmpty() ? action->text() : caption;
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        // Qt menus draw what follows a tab in the shortcut column.
        if (!keys.isEmpty())
            text += QLatin1Char('\t') + keys;
        item->setText(text);
        item->setIcon(action->icon());
        item->setEnabled(action->isEnabled());
        item->setStatusTip(action->statusTip());
    };
    sync();
    QObject::connect(action, &QAction::changed, item, sync);
    QObject::connect(action, &QAction::enabledChanged, item, sync);
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

} // namespace velmora
