#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace pixolt {

// A menu item known by its object name, with its design text and shortcut.
inline QAction* AddMenuItem(QMenu* menu, const char* name, const QString& text,
                            const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

} // namespace pixolt
