/*
 * Runs an update check in stages: reachability, request, document, version and finally the notice.
 * RunCheck does the work for both entry points and returns at the first stage that settles the
 * outcome. The manual flag matters only when there is no newer version: CheckUpdate then tells the
 * user, CheckUpdate1 stays silent. Connection, request and document errors are reported in both
 * cases.
 */
#include "online/ui/UpdateCheck.h"

#include "lang/Language.h"
#include "online/ServerAddress.h"
#include "online/UpdateDocument.h"
#include "online/ui/UpdateModule.h"
#include "online/ui/UpdateTray.h"
#include "platform/Desktop.h"

namespace pixolt {

namespace {

UpdateCheckResult RunCheck(const UpdateCheckInputs& in, bool manual) {
    const int lang = in.languageIndex;
    // Texts are shown as plain text: some of them carry what a server sent.
    Desktop& desktop = in.desktop ? *in.desktop : CurrentDesktop();
    auto error = [&](const QString& caption, const QString& text) {
        desktop.ShowMessage(in.mainWindow, Desktop::Icon::Error, caption, text, true);
    };
    const QString errorCaption = LangText("ErrorMesLng", lang);

    const auto web = ParseHostSetting(WebHostSetting());
    // A host setting that cannot be parsed is reported in the same way as a missing connection,
    // and nothing is requested.
    if (!web || !ServerReachable(web->host, web->port, in.reachabilityTimeoutMs)) {
        error(errorCaption, LangText("NoInternetConnectionLng", lang));
        return UpdateCheckResult::Unreachable;
    }

    // Only the two languages have a document; for any other the document
    // stays empty and is reported as unusable below.
    QString text;
    if (const auto request = UpdateDocumentRequest(lang)) {
        const FetchResult answer = PostEmptyForm(*request, in.requestTimeoutMs);
        if (!answer.ok) {
            error(errorCaption, answer.message.In(lang));
            return UpdateCheckResult::Failed;
        }
        text = answer.body;
    }

    const UpdateDocumentRead read = ReadUpdateDocument(text);
    if (!read.document) {
        error(errorCaption, read.message.In(lang));
        return UpdateCheckResult::Failed;
    }
    const UpdateDocument& doc = *read.document;

    switch (JudgeVersion(doc.version)) {
    // Ends without a message, even in a manual check; only the returned result shows what
    // happened.
    case UpdateVerdict::NotANumber:
        return UpdateCheckResult::Abandoned;
    case UpdateVerdict::NotNewer:
        if (manual)
            desktop.ShowMessage(in.mainWindow, Desktop::Icon::Information,
                                LangText("UpgradeVersionLng", lang),
                                LangText("LatestVersionNewVersionLng", lang), true);
        return UpdateCheckResult::NoNewerVersion;
    case UpdateVerdict::Newer:
        break;
    }

    // The notice gets its texts and lines before exec, which does not return until the user closes
    // it.
    TUpdateCenterForm notice(lang, in.mainWindow);
    notice.SetTexts(LangText("NewVersionLng1", lang), LangText("NewVersionLng2", lang));
    notice.AppendLines(UpdateNoticeLines(doc));

    // Declared outside the choice below because tray may refer to it until Hide is called. A tray
    // passed in the inputs takes its place.
    SystemTrayNotice systemTray(in.trayIcon);
    UpdateTray& tray = in.tray ? *in.tray : systemTray;
    // The balloon has to come before exec, or it would appear only after the notice was closed.
    if (in.notifyInTray)
        tray.ShowBalloon(LangText("AvailableNewVersionLng", lang),
                         UpdateBalloonText(lang, doc.version));
    notice.exec();
    // Hide is called even when no balloon was shown, so every UpdateTray has to accept that.
    tray.Hide();
    return UpdateCheckResult::NewerVersionShown;
}

} // namespace

UpdateCheckResult CheckUpdate(const UpdateCheckInputs& inputs) {
    return RunCheck(inputs, true);
}

UpdateCheckResult CheckUpdate1(const UpdateCheckInputs& inputs) {
    return RunCheck(inputs, false);
}

} // namespace pixolt
