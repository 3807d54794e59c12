/*
 * Builds the main window's menu bar with a file menu and a view menu, connecting each entry to a
 * slot of the form and keeping the three view entries in members.
 */
#include "app/MainModule.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace pixolt {

namespace {
// The menu owns the new action, so a caller may drop the pointer once it is connected.
QAction* Item(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}
} // namespace

void TPixoltForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("A1"));
    QAction* close = Item(file, "CloseButton", QStringLiteral("Выход"));
    connect(close, &QAction::triggered, this, &TPixoltForm::CloseButtonClick);

    QMenu* view = bar->addMenu(QStringLiteral("&Вид"));
    view->setObjectName(QStringLiteral("N21"));
    N110 = Item(view, "N110", QStringLiteral("Маленькие иконки"));
    N22 = Item(view, "N22", QStringLiteral("Список"));
    N31 = Item(view, "N31", QStringLiteral("Таблица"));
    // A click on a checkable action flips its mark before triggered reaches the slot.
    for (QAction* a : {N110, N22, N31}) a->setCheckable(true);
    connect(N110, &QAction::triggered, this, &TPixoltForm::N110Click);
    connect(N22, &QAction::triggered, this, &TPixoltForm::N22Click);
    connect(N31, &QAction::triggered, this, &TPixoltForm::N31Click);
}

} // namespace pixolt
