#include "dialogs/ui/HelpMenuModule.h"

#include "dialogs/HelpLinks.h"
#include "lang/Language.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

namespace pixolt {

void OpenHelp(QWidget* parent, int languageIndex) {
    XdgChmViewerProbe probe;
    QPointer<QWidget> owner(parent);
    Desktop& desktop = CurrentDesktop();
    OpenHelp(languageIndex, DefaultHelpLocations(), ExpectedHelpDigest(), ExpectedHtmlHelpDigests(),
             probe, desktop, [owner, &desktop](const QString& caption, const QString& text) {
                 desktop.ShowMessage(owner.data(), Desktop::Icon::Error, caption, text, false);
             });
}

HelpOpenResult OpenHelp(int languageIndex, const HelpLocations& where,
                        const QString& expectedDigest, const HtmlHelpDigests& htmlDigests,
                        ChmViewerProbe& probe, Desktop& opener, const HelpErrorReport& report) {
    HelpOpenResult result =
        OpenHelpFile(where, expectedDigest, htmlDigests, languageIndex, probe, opener);
    if (result.check.status == HelpCheck::Unreadable && report)
        report(LangText("ErrorMesLng", languageIndex), QDir::toNativeSeparators(result.check.path) +
                                                           QStringLiteral("\n") +
                                                           result.check.error);
    return result;
}

} // namespace pixolt
