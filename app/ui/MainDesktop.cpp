#include "app/ui/MainDesktop.h"

#include "lang/Language.h"
#include "platform/Desktop.h"

#include <QWidget>

namespace pixolt {

QString ChooseFolder(QWidget* owner, int languageIndex) {
    return CurrentDesktop().ChooseFolder(
        owner, {QStringLiteral("PathDialog"), LangText("SelectDirectoryLng", languageIndex),
                LangText("CancelOptLng", languageIndex), LangText("CreateDirLng", languageIndex)});
}

void ShowError(QWidget* owner, const QString& caption, const QString& text) {
    CurrentDesktop().ShowMessage(owner, Desktop::Icon::Error, caption, text, false);
}

} // namespace pixolt
