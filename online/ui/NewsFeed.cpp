/*
 * Runs the delayed news step. ArmOpenNewsTimer starts a timer whose single shot calls
 * OpenNewsTimerTimer, which fetches the document, reads it and shows the window. Each stage can
 * end the run early with its own NewsResult; failures are reported in a message box, while
 * disabled or inactive news stays silent.
 */
#include "online/ui/NewsFeed.h"

#include "lang/Language.h"
#include "online/NewsDocument.h"
#include "online/ui/NewsModule.h"
#include "platform/Desktop.h"

#include <QTimer>
#include <QWidget>

namespace pixolt {

NewsResult OpenNewsTimerTimer(const NewsInputs& in) {
    if (!in.newsEnabled) return NewsResult::Disabled;
    // Texts are shown as plain text: some of them carry what a server sent.
    Desktop& desktop = in.desktop ? *in.desktop : CurrentDesktop();
    auto error = [&](const QString& caption, const QString& text) {
        desktop.ShowMessage(in.mainWindow, Desktop::Icon::Error, caption, text, true);
    };
    const int lang = in.languageIndex;
    const QString errorCaption = LangText("ErrorMesLng", lang);

    const FetchResult answer =
        PostEmptyForm(NewsDocumentRequest(in.languageIndex), in.requestTimeoutMs);
    if (!answer.ok) {
        error(errorCaption, answer.message.In(lang));
        return NewsResult::Failed;
    }
    const NewsRead read = ReadNewsDocument(answer.body);
    switch (read.status) {
    case NewsRead::Unusable:
        error(errorCaption, read.message.In(lang));
        return NewsResult::Failed;
    case NewsRead::Inactive:
        return NewsResult::Inactive;
    case NewsRead::Show:
        break;
    }
    // exec blocks until the user closes the window, so the form can live on the stack.
    TNewsForm news(in.mainWindow);
    news.ShowNews(read.document);
    news.exec();
    return NewsResult::Shown;
}

QTimer* ArmOpenNewsTimer(QWidget* mainWindow, std::function<NewsInputs()> readInputs) {
    // The main window owns the timer: destroying the window also cancels a fetch that has not
    // started yet.
    auto* timer = new QTimer(mainWindow);
    timer->setObjectName(QStringLiteral("OpenNewsTimer"));
    timer->setSingleShot(true);
    timer->setInterval(kOpenNewsDelayMs);
    // The inputs are read when the timer fires, not when it is armed, so a setting changed during
    // the delay still counts. Whatever readInputs captures must stay valid until then.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, read = std::move(readInputs)] {
        timer->stop();
        OpenNewsTimerTimer(read());
    });
    timer->start();
    return timer;
}

} // namespace pixolt
