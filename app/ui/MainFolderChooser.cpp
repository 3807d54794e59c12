/*
 * Passes two requests of the main window on to the desktop layer: choosing a folder, with its
 * texts in the current language, and showing an error message.
 */
#include "app/ui/MainModule.h"

#include "lang/Language.h"
#include "platform/Desktop.h"

namespace pixolt {

QString TPixoltForm::ChooseFolder() {
    const int lang = LanguageIndex();
    return CurrentDesktop().ChooseFolder(
        this, {QStringLiteral("PathDialog"), LangText("SelectDirectoryLng", lang),
               LangText("CancelOptLng", lang), LangText("CreateDirLng", lang)});
}

void TPixoltForm::ErrorMessage(const QString& caption, const QString& text) {
    CurrentDesktop().ShowMessage(this, Desktop::Icon::Error, caption, text, false);
}

} // namespace pixolt
