/*
 * Connects the help menu to its dialogs and links, and starts the work that looks for news and
 * updates. ConnectHelp needs the actions that BuildMenus creates. The manual and the automatic
 * update check share one set of inputs, read from the window at the moment a check starts.
 */
#include "app/ui/MainModule.h"

#include "dialogs/HelpLinks.h"
#include "dialogs/ui/AboutModule.h"
#include "dialogs/ui/HelpMenuModule.h"
#include "dialogs/ui/Pictures.h"
#include "online/ui/NewsFeed.h"
#include "online/ui/UpdateCheck.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QCheckBox>
#include <QSystemTrayIcon>

namespace pixolt {

void TPixoltForm::ConnectHelp() {
    // The window owns the icon. It is created but not shown here; UpdateInputs hands it to the
    // update check.
    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Quorna - Pixolt X"));
    TrayIcon1->setIcon(ProgramIcon());
    connect(N25, &QAction::triggered, this, &TPixoltForm::N25Click);
    connect(N8, &QAction::triggered, this, &TPixoltForm::N8Click);
    connect(Y1, &QAction::triggered, this, &TPixoltForm::Y1Click);
    connect(N3, &QAction::triggered, this, &TPixoltForm::N3Click);
    connect(N14, &QAction::triggered, this, &TPixoltForm::N14Click);
}

void TPixoltForm::N25Click() {
    OpenHelp(this, LanguageIndex());
}
void TPixoltForm::N8Click() {
    OpenHomePage();
}
void TPixoltForm::Y1Click() {
    OpenSupportMail();
}
void TPixoltForm::N3Click() {
    ShowAbout(this, LanguageIndex());
}

namespace {
UpdateCheckInputs UpdateInputs(TPixoltForm* form) {
    UpdateCheckInputs in;
    in.mainWindow = form;
    in.languageIndex = form->LanguageIndex();
    in.notifyInTray = form->Live().Bool(key::ShowCheckUpdate);
    in.trayIcon = form->TrayIcon1;
    return in;
}
} // namespace

void TPixoltForm::N14Click() {
    CheckUpdate(UpdateInputs(this));
}

bool TPixoltForm::AutoCheckUpdate() {
    // True only for NewerVersionShown; the other results come back as false, whatever their
    // reason.
    return CheckUpdate1(UpdateInputs(this)) == UpdateCheckResult::NewerVersionShown;
}

void TPixoltForm::StartUp(bool wireUpdateCheck) {
    ArmNewsTimer();
    CreateOptionsForm(wireUpdateCheck);
}

void TPixoltForm::ArmNewsTimer() {
    // The inputs are built inside the callback, so the language and the news setting are those in
    // force when it is called, not when the timer was armed.
    ArmOpenNewsTimer(this, [this] {
        NewsInputs in;
        in.mainWindow = this;
        in.languageIndex = LanguageIndex();
        in.newsEnabled = Live().Bool(key::CheckNews);
        return in;
    });
}

} // namespace pixolt
