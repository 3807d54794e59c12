#include "app/ui/MainModule.h"

#include "app/ui/ApplyLanguage.h"
#include "app/ui/ListPanel.h"
#include "dialogs/HelpLinks.h"
#include "dialogs/ui/AboutModule.h"
#include "dialogs/ui/HelpMenuModule.h"
#include "dialogs/ui/OptionsModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "online/ui/NewsFeed.h"
#include "online/ui/UpdateCheck.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

namespace pixolt {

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

void TPixoltForm::StartUp(bool wireUpdateCheck) {
    ArmOpenNewsTimer(this, [this] {
        NewsInputs in;
        in.mainWindow = this;
        in.languageIndex = LanguageIndex();
        in.newsEnabled = Live().Bool(key::CheckNews);
        return in;
    });
    CreateOptionsForm(wireUpdateCheck);
}

void TPixoltForm::CreateOptionsForm(bool wireUpdateCheck) {
    // From here on the dialog publishes its controls to the live settings,
    // which every text and option of the window follows.
    Options = new TOptionsForm(this, Live());
    // What the dialog applies, this window does to its own list and texts.
    connect(Options, &TOptionsForm::gridLinesApplied, ImageListView,
            &ImageListWidget::SetGridLines);
    connect(Options, &TOptionsForm::tableFontApplied, ImageListView,
            &ImageListWidget::SetFontPointSize);
    connect(Options, &TOptionsForm::columnWidthsApplied, list_, &ListPanel::ApplyColumnWidths);
    connect(Options, &TOptionsForm::languageApplied, this,
            [this](int language) { ApplyLanguage(*this, *Options, language); });
    // The update check talks to the maker's server; tests leave it unwired.
    // It is wired before the dialog's creation runs it: the automatic check of
    // the start, when turned on; true when a newer version was shown.
    if (wireUpdateCheck)
        Options->AutoCheckUpdate = [this] {
            return CheckUpdate1(UpdateInputs(this)) == UpdateCheckResult::NewerVersionShown;
        };
    Options->FormCreate();
}

void TPixoltForm::OptionsButtonClick() {
    if (Options) Options->exec();
}

} // namespace pixolt
