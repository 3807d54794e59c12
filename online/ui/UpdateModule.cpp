#include "online/ui/UpdateModule.h"

#include "online/OpenAddress.h"
#include "online/ServerAddress.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace pixolt {

TUpdateCenterForm::TUpdateCenterForm(int languageIndex, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      languageIndex_(languageIndex) {
    setObjectName(QStringLiteral("UpdateCenterForm"));
    setWindowTitle(QStringLiteral("Доступно обновление Quorna - Pixolt X"));
    setFixedSize(392, 295);

    UpdateMemo = new QPlainTextEdit(this);
    UpdateMemo->setObjectName(QStringLiteral("UpdateMemo"));
    UpdateMemo->setGeometry(8, 8, 377, 249);
    UpdateMemo->setReadOnly(true);
    UpdateMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UpdateMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UpdateMemo->setAccessibleName(windowTitle());

    UpdateButton = new QPushButton(QStringLiteral("Перейти на сайт для загрузки"), this);
    UpdateButton->setObjectName(QStringLiteral("UpdateButton"));
    UpdateButton->setGeometry(8, 263, 377, 25);
    UpdateButton->setDefault(true);
    connect(UpdateButton, &QPushButton::clicked, this, &TUpdateCenterForm::UpdateButtonClick);

    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TUpdateCenterForm::SetTexts(const QString& caption, const QString& buttonText) {
    setWindowTitle(caption);
    UpdateMemo->setAccessibleName(caption);
    UpdateButton->setText(buttonText);
}

void TUpdateCenterForm::AppendLines(const QStringList& lines) {
    // Set as a whole: appending one by one would drop leading empty lines.
    lines_ += lines;
    UpdateMemo->setPlainText(lines_.join(QLatin1Char('\n')));
}

void TUpdateCenterForm::UpdateButtonClick() {
    OpenAddress(ProductPageUrl(languageIndex_));
    close();
}

} // namespace pixolt
