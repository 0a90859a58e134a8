// SPDX-License-Identifier: GPL-3.0-or-later
// Menu items of the program's windows: one action with its object name, caption, shortcut
// and handler, the same way in every window.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>

template <class TForm>
QAction* AddMenuItem(TForm* form, QMenu* menu, const char* name, const char* caption,
                     const QKeySequence& key, void (TForm::*handler)()) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    if (!key.isEmpty()) action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, form, handler);
    return action;
}

// An item that runs the analysis or draws the graph again: a held key runs it once, not again
// at every autorepeat of the keyboard (on a large data set that would queue run after run).
QAction* RunsOnce(QAction* action);

// The line that the status bar shows while the pointer or the keyboard is on a menu item (and
// its tooltip where it has a button).
inline QAction* Tip(QAction* action, const char* text) {
    action->setStatusTip(QString::fromUtf8(text));
    action->setToolTip(QString::fromUtf8(text));
    return action;
}
