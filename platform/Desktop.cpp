#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QtDebug>

namespace pixolt {

namespace {

// Without windows (the program before its main window exists, or a tool
// that never shows one) there is nobody to ask: questions are cancelled and
// messages go to the log.
class ServicesDesktop : public Desktop {
public:
    void ShowMessage(QObject*, Icon, const QString& caption, const QString& text, bool) override {
        qWarning().noquote() << caption << text;
    }
    bool AskYesNo(QObject*, const QString&, const QString&) override { return false; }
    QString ChooseFile(QObject*, const FileChoice&) override { return {}; }
    QString ChooseFolder(QObject*, const FolderChoice&) override { return {}; }
    bool ChooseFont(QObject*, QFont&) override { return false; }
    bool ChooseColor(QObject*, QColor&) override { return false; }
    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

ServicesDesktop& Fallback() {
    static ServicesDesktop desktop;
    return desktop;
}

Desktop*& Installed() {
    static Desktop* desktop = nullptr;
    return desktop;
}

} // namespace

Desktop& CurrentDesktop() {
    Desktop* d = Installed();
    return d ? *d : Fallback();
}

Desktop* SetDesktop(Desktop* desktop) {
    Desktop* previous = Installed();
    Installed() = desktop;
    return previous;
}

} // namespace pixolt
