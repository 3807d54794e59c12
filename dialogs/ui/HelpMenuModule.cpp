#include "dialogs/ui/HelpMenuModule.h"

#include "dialogs/HelpLinks.h"
#include "lang/Language.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>

namespace pixolt {

void OpenHelp(QWidget* parent, int languageIndex) {
    XdgChmViewerProbe probe;
    QPointer<QWidget> owner(parent);
    OpenHelp(languageIndex, DefaultHelpLocations(), ExpectedHelpDigest(), probe, SharedUrlOpener(),
             [owner](const QString& caption, const QString& text) {
                 QMessageBox::critical(owner.data(), caption, text);
             });
}

HelpOpenResult OpenHelp(int languageIndex, const HelpLocations& where,
                        const QString& expectedDigest, ChmViewerProbe& probe, UrlOpener& opener,
                        const HelpErrorReport& report) {
    HelpOpenResult result = OpenHelpFile(where, expectedDigest, languageIndex, probe, opener);
    if (result.check.status == HelpCheck::Unreadable && report)
        report(LangText("ErrorMesLng", languageIndex), QDir::toNativeSeparators(result.check.path) +
                                                           QStringLiteral("\n") +
                                                           result.check.error);
    return result;
}

} // namespace pixolt
