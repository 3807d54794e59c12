#pragma once

#include "platform/Desktop.h"

namespace pixolt {

// The desktop of the windowed program: Qt's message boxes and dialogs.
class WidgetDesktop : public Desktop {
public:
    void ShowMessage(QObject* owner, Icon icon, const QString& caption, const QString& text,
                     bool plainText) override;
    bool AskYesNo(QObject* owner, const QString& caption, const QString& text) override;
    QString ChooseFile(QObject* owner, const FileChoice& choice) override;
    QString ChooseFolder(QObject* owner, const FolderChoice& choice) override;
    bool ChooseFont(QObject* owner, QFont& font) override;
    bool ChooseColor(QObject* owner, QColor& color) override;
    bool OpenUrl(const QUrl& url) override;
};

} // namespace pixolt
