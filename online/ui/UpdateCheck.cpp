#include "online/ui/UpdateCheck.h"

#include "lang/Language.h"
#include "online/ServerAddress.h"
#include "online/UpdateDocument.h"
#include "online/ui/UpdateModule.h"
#include "online/ui/MessageSink.h"
#include "online/ui/UpdateTray.h"

namespace pixolt {

namespace {

UpdateCheckResult RunCheck(const UpdateCheckInputs& in, bool manual) {
    const int lang = in.languageIndex;
    MessageBoxSink boxes(in.mainWindow);
    MessageSink& messages = in.messages ? *in.messages : boxes;
    const QString errorCaption = LangText("ErrorMesLng", lang);

    const auto web = ParseHostSetting(WebHostSetting());
    if (!web || !ServerReachable(web->host, web->port, in.reachabilityTimeoutMs)) {
        messages.Error(errorCaption, LangText("NoInternetConnectionLng", lang));
        return UpdateCheckResult::Unreachable;
    }

    // Only the two languages have a document; for any other the document
    // stays empty and is reported as unusable below.
    QString text;
    if (const auto request = UpdateDocumentRequest(lang)) {
        const FetchResult answer = PostEmptyForm(*request, in.requestTimeoutMs);
        if (!answer.ok) {
            messages.Error(errorCaption, answer.error);
            return UpdateCheckResult::Failed;
        }
        text = answer.body;
    }

    const UpdateDocumentRead read = ReadUpdateDocument(text);
    if (!read.document) {
        messages.Error(errorCaption, read.error);
        return UpdateCheckResult::Failed;
    }
    const UpdateDocument& doc = *read.document;

    switch (JudgeVersion(doc.version)) {
    case UpdateVerdict::NotANumber:
        return UpdateCheckResult::Abandoned;
    case UpdateVerdict::NotNewer:
        if (manual)
            messages.Info(LangText("UpgradeVersionLng", lang),
                          LangText("LatestVersionNewVersionLng", lang));
        return UpdateCheckResult::NoNewerVersion;
    case UpdateVerdict::Newer:
        break;
    }

    TUpdateCenterForm notice(lang, in.mainWindow);
    notice.SetTexts(LangText("NewVersionLng1", lang), LangText("NewVersionLng2", lang));
    notice.AppendLines(UpdateNoticeLines(doc));

    SystemTrayNotice systemTray(in.trayIcon, in.mainWindow);
    UpdateTray& tray = in.tray ? *in.tray : systemTray;
    if (in.notifyInTray)
        tray.ShowBalloon(LangText("AvailableNewVersionLng", lang),
                         UpdateBalloonText(lang, doc.version));
    notice.exec();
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
