#include "app/ui/MainModule.h"

#include "app/ui/EditCommands.h"
#include "app/ui/ListPanel.h"
#include "app/ui/MenuItem.h"
#include "lang/Language.h"

#include <QMenuBar>

namespace pixolt {

void TPixoltForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    // The window's own menus and items, each with the key of its text.
    const auto menu = [this](const char* name, const QString& text, const char* key) {
        auto* m = new QMenu(text, this);
        m->setObjectName(QLatin1String(name));
        if (key) ownTexts_.push_back({m->menuAction(), key});
        return m;
    };
    const auto item = [this](QMenu* m, const char* name, const QString& text, const char* key,
                             void (TPixoltForm::*handler)(), const QKeySequence& shortcut = {}) {
        QAction* a = AddMenuItem(m, name, text, shortcut);
        ownTexts_.push_back({a, key});
        connect(a, &QAction::triggered, this, handler);
    };

    A1 = menu("A1", QStringLiteral("&Файл"), "FileMenuLng");
    list_->AddFileCommands(A1);
    A1->addSeparator()->setObjectName(QStringLiteral("N10"));
    item(A1, "OpenJobButton", LangText("OpenJobMenuLng", kRussian), "OpenJobMenuLng",
         &TPixoltForm::OpenJobClick);
    item(A1, "SaveJobButton", LangText("SaveJobMenuLng", kRussian), "SaveJobMenuLng",
         &TPixoltForm::SaveJobClick);
    A1->addSeparator()->setObjectName(QStringLiteral("JobFileSeparator"));
    item(A1, "OptionsButton", QStringLiteral("Настройки"), "OptionsMenuLng",
         &TPixoltForm::OptionsButtonClick, QKeySequence(Qt::CTRL | Qt::Key_O));
    A1->addSeparator()->setObjectName(QStringLiteral("N11"));
    item(A1, "CloseButton", QStringLiteral("Выход"), "ExitMenuLng", &TPixoltForm::CloseButtonClick);

    N21 = menu("N21", QStringLiteral("&Вид"), "ViewMenuLng");
    list_->AddViewCommands(N21);

    N4 = menu("N4", QStringLiteral("&Редактировать"), "EditMenuLng");
    edits_->AddTo(MainPlace::Edit, N4);
    N27 = menu("N27", QStringLiteral("&Фильтры"), "FiltersMenuLng");
    edits_->AddTo(MainPlace::Filters, N27);

    QMenu* help = menu("N2", QStringLiteral("&Помощь"), "HelpMenuLng");
    item(help, "N25", QStringLiteral("Справка"), "ContentsMenuLng", &TPixoltForm::N25Click,
         QKeySequence(Qt::Key_F1));
    help->addSeparator()->setObjectName(QStringLiteral("N15"));
    item(help, "N14", QStringLiteral("Проверить обновления"), "CheckNewVersionMenuLng",
         &TPixoltForm::N14Click);
    help->addSeparator()->setObjectName(QStringLiteral("N13"));
    item(help, "Y1", QStringLiteral("Написать нам"), "SendMessageMenuLng", &TPixoltForm::Y1Click);
    item(help, "N8", QStringLiteral("Посетить официальный сайт"), "VisitWEBMenuLng",
         &TPixoltForm::N8Click);
    help->addSeparator()->setObjectName(QStringLiteral("N7"));
    item(help, "N3", QStringLiteral("О программе"), "AboutButton", &TPixoltForm::N3Click);

    for (QMenu* m : {A1, N21, N4, N27, help})
        bar->addMenu(m);

    PopupMenu1 = menu("PopupMenu1", QString(), nullptr);
    list_->AddPopupCommands(PopupMenu1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N34"));
    edits_->AddTo(PopupPlace::Marks, PopupMenu1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N18"));
    QMenu* filters = menu("N29", QStringLiteral("Фильтры"), "FiltersMenuLng");
    PopupMenu1->addMenu(filters);
    edits_->AddTo(PopupPlace::Filters, filters);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N30"));
    edits_->AddTo(PopupPlace::Turns, PopupMenu1);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N23"));
    list_->AddPropertiesCommand(PopupMenu1);

    DeleteButton = list_->DeleteItem();
    N110 = list_->ViewItem(1);
    N22 = list_->ViewItem(2);
    N31 = list_->ViewItem(3);
    for (int i = 0; i < 10; ++i) {
        const EditCommand* filter = FilterCommandOf(i);
        MainFilterItems[i] = edits_->MainItem(filter->id);
        PopupFilterItems[i] = edits_->PopupItem(filter->id);
    }
    // The pop-up menu's "no filter" stands ticked until a menu shows a row's filter.
    PopupFilterItems[0]->setChecked(true);

    // Opening any menu shows the selected row's filter in both filter menus.
    connect(A1, &QMenu::aboutToShow, this, &TPixoltForm::A1Click);
    connect(N21, &QMenu::aboutToShow, this, &TPixoltForm::N21Click);
    connect(N4, &QMenu::aboutToShow, this, &TPixoltForm::N4Click);
    connect(N27, &QMenu::aboutToShow, this, &TPixoltForm::N27Click);
    connect(help, &QMenu::aboutToShow, this, &TPixoltForm::N2Click);
}

} // namespace pixolt
