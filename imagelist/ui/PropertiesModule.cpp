#include "imagelist/ui/PropertiesModule.h"

#include "imaging/Animation.h"
#include "lang/Language.h"

#include <QFile>
#include <QLocale>

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pixolt {

namespace {
AnimationInfo AnimationOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ReadAnimationInfo(file);
}
} // namespace

TPropertiesForm::TPropertiesForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("PropertiesForm"));
    setWindowTitle(QStringLiteral("Свойства"));
    setFixedSize(329, 202);
    ValueListEditor1 = new QTableWidget(9, 2, this);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValueListEditor1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValueListEditor1->setSelectionMode(QAbstractItemView::SingleSelection);
    ValueListEditor1->setTabKeyNavigation(false);
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ValueListEditor1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->setColumnWidth(0, 150);
    ValueListEditor1->setColumnWidth(1, 173);
    ValueListEditor1->setHorizontalHeaderLabels(
        {QStringLiteral("Свойство"), QStringLiteral("Значение")});
    static const char* const kNames[9] = {"Имя файла", "Расположение", "Тип файла",
                                          "Размер",    "Создан",       "Размеры",
                                          "Ширина",    "Высота",       "Атрибуты"};
    for (int r = 0; r < 9; ++r)
        ValueListEditor1->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(kNames[r])));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ValueListEditor1);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TPropertiesForm::ShowRow(const ListRow& row, int languageIndex) {
    const auto rows = PropertyRows(row, languageIndex);
    for (int r = 0; r < 9; ++r) {
        ValueListEditor1->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        auto* value = new QTableWidgetItem(rows[r].second);
        value->setToolTip(rows[r].second); // a long path is cut in the cell
        ValueListEditor1->setItem(r, 1, value);
    }
    // An animation gets a row more: how many frames and how long they play.
    const AnimationInfo animation = AnimationOf(row.path);
    ValueListEditor1->setRowCount(animation.Animated() ? 10 : 9);
    if (animation.Animated()) {
        ValueListEditor1->setItem(
            9, 0, new QTableWidgetItem(LangText("FramesPropertyLng", languageIndex)));
        const QString value =
            LangText("FramesValueLng", languageIndex)
                .arg(animation.frames)
                .arg(QLocale(languageIndex == kEnglish ? QLocale::English : QLocale::Russian)
                         .toString(animation.durationMs / 1000.0, 'f', 1));
        ValueListEditor1->setItem(9, 1, new QTableWidgetItem(value));
    }
    setFixedSize(329, animation.Animated() ? 222 : 202);
    setWindowTitle(LangText("PropertiesLng", languageIndex));
    ValueListEditor1->setHorizontalHeaderLabels(
        {LangText("PropertyOptLng", languageIndex), LangText("ValueOptLng", languageIndex)});
    ValueListEditor1->setAccessibleName(windowTitle());
}

} // namespace pixolt
