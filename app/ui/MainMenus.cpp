#include "app/ui/MainModule.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace pixolt {

namespace {
QAction* Item(QMenu* menu, const char* name, const QString& text,
              const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

QMenu* Menu(QWidget* owner, const char* name, const QString& text) {
    auto* m = new QMenu(text, owner);
    m->setObjectName(QLatin1String(name));
    return m;
}

// The nine filter names are the same words in every language.
const char* const kFilterNames[10] = {nullptr,   "Laplace",      "Hipass",       "Find edges",
                                      "Sharpen", "Edge enhance", "Color emboss", "Soften",
                                      "Blur",    "Soften (less)"};
const char* const kMainFilterObjects[10] = {"NoFilterButton",          "LaplaceFilterButton",
                                            "HipassFilterButton",      "FindEdgesFilterButton",
                                            "SharpenFilterButton",     "EdgeEnhanceFilterButton",
                                            "ColorEmbossFilterButton", "SoftenFilterButton",
                                            "BlurFilterButton",        "SoftenLessFilterButton"};
const char* const kPopupFilterObjects[10] = {
    "N33",          "Laplace1",     "Hipass1", "Findedges1", "Sharpen1",
    "Edgeenhance1", "Coloremboss1", "Soften1", "Blur1",      "Softenless1"};
} // namespace

void TPixoltForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    A1 = Menu(this, "A1", QStringLiteral("&Файл"));
    N1 = Item(A1, "N1", QStringLiteral("Добавить файл"), QKeySequence(Qt::CTRL | Qt::Key_N));
    AddFolderButton = Item(A1, "AddFolderButton", QStringLiteral("Добавить папку"),
                           QKeySequence(Qt::CTRL | Qt::Key_F));
    A1->addSeparator()->setObjectName(QStringLiteral("N9"));
    DeleteButton =
        Item(A1, "DeleteButton", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete));
    ClearAllButton = Item(A1, "ClearAllButton", QStringLiteral("Удалить все"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete));
    A1->addSeparator()->setObjectName(QStringLiteral("N10"));
    OptionsButton =
        Item(A1, "OptionsButton", QStringLiteral("Настройки"), QKeySequence(Qt::CTRL | Qt::Key_O));
    A1->addSeparator()->setObjectName(QStringLiteral("N11"));
    CloseButton = Item(A1, "CloseButton", QStringLiteral("Выход"));

    N21 = Menu(this, "N21", QStringLiteral("&Вид"));
    N110 = Item(N21, "N110", QStringLiteral("Маленькие иконки"));
    N22 = Item(N21, "N22", QStringLiteral("Список"));
    N31 = Item(N21, "N31", QStringLiteral("Таблица"));
    for (QAction* a : {N110, N22, N31})
        a->setCheckable(true);

    N4 = Menu(this, "N4", QStringLiteral("&Редактировать"));
    G1 = Item(N4, "G1", QStringLiteral("Повернуть влево на 90°"));
    N901 = Item(N4, "N901", QStringLiteral("Повернуть вправо на 90°"));
    N5 = Item(N4, "N5", QStringLiteral("Зеркально отразить (сверху  вниз)"));
    N6 = Item(N4, "N6", QStringLiteral("Зеркально отразить (слева направо)"));

    N27 = Menu(this, "N27", QStringLiteral("&Фильтры"));
    for (int i = 0; i < 10; ++i) {
        const QString text =
            i == 0 ? QStringLiteral("Без фильтра") : QLatin1String(kFilterNames[i]);
        MainFilterItems[i] = Item(N27, kMainFilterObjects[i], text);
        MainFilterItems[i]->setCheckable(true);
    }

    N2 = Menu(this, "N2", QStringLiteral("&Помощь"));
    N25 = Item(N2, "N25", QStringLiteral("Справка"), QKeySequence(Qt::Key_F1));
    N2->addSeparator()->setObjectName(QStringLiteral("N15"));
    N14 = Item(N2, "N14", QStringLiteral("Проверить обновления"));
    N2->addSeparator()->setObjectName(QStringLiteral("N13"));
    Y1 = Item(N2, "Y1", QStringLiteral("Написать нам"));
    N8 = Item(N2, "N8", QStringLiteral("Посетить официальный сайт"));
    N2->addSeparator()->setObjectName(QStringLiteral("N7"));
    N3 = Item(N2, "N3", QStringLiteral("О программе"));

    for (QMenu* m : {A1, N21, N4, N27, N2})
        bar->addMenu(m);

    PopupMenu1 = Menu(this, "PopupMenu1", QString());
    N16 = Item(PopupMenu1, "N16", QStringLiteral("Удалить"));
    N17 = Item(PopupMenu1, "N17", QStringLiteral("Удалить все"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N34"));
    N37 = Item(PopupMenu1, "N37", QStringLiteral("Наложить водяной знак"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N18"));
    N29 = Menu(this, "N29", QStringLiteral("Фильтры"));
    PopupMenu1->addMenu(N29);
    for (int i = 0; i < 10; ++i) {
        const QString text =
            i == 0 ? QStringLiteral("Без фильтра") : QLatin1String(kFilterNames[i]);
        PopupFilterItems[i] = Item(N29, kPopupFilterObjects[i], text);
        PopupFilterItems[i]->setCheckable(true);
    }
    PopupFilterItems[0]->setChecked(true);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N30"));
    N902 = Item(PopupMenu1, "N902", QStringLiteral("Повернуть влево на 90°"));
    N903 = Item(PopupMenu1, "N903", QStringLiteral("Повернуть вправо на 90°"));
    N19 = Item(PopupMenu1, "N19", QStringLiteral("Зеркально отразить (сверху  вниз)"));
    N20 = Item(PopupMenu1, "N20", QStringLiteral("Зеркально отразить (слева направо)"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N23"));
    N24 = Item(PopupMenu1, "N24", QStringLiteral("Свойства"));

    connect(CloseButton, &QAction::triggered, this, &TPixoltForm::CloseButtonClick);
    connect(N110, &QAction::triggered, this, &TPixoltForm::N110Click);
    connect(N22, &QAction::triggered, this, &TPixoltForm::N22Click);
    connect(N31, &QAction::triggered, this, &TPixoltForm::N31Click);
}

} // namespace pixolt
