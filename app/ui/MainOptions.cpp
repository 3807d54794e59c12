#include "app/ui/MainModule.h"

#include "dialogs/ui/OptionsModule.h"

#include <QAction>
#include <QPointer>

namespace pixolt {

void TPixoltForm::ConnectOptions() {
    connect(OptionsButton, &QAction::triggered, this, &TPixoltForm::OptionsButtonClick);
}

void TPixoltForm::CreateOptionsForm(bool wireUpdateCheck) {
    Options = new TOptionsForm(this);
    // Every text fetched from now on follows the dialog's language list.
    QPointer<TOptionsForm> options = Options;
    LanguageSource = [this, options] {
        return options ? options->LanguageIndex() : startLanguage_;
    };
    // So do the list's display options.
    ListOptionsSource = [options] {
        ListOptions o;
        if (!options) return o;
        o.UseFilter = options->UseFilter();
        o.NameUseFilter = options->NameUseFilter();
        o.UseWatermark = options->UseWatermark();
        o.ShowFilterMenu = options->ShowFilterMenu();
        o.GridPosition = options->GridPosition();
        return o;
    };
    // The hooks of the update check, the encoder parameters and the help
    // file are wired here, before the dialog's creation runs them.
    // The update check talks to the maker's server; tests leave it unwired.
    if (wireUpdateCheck) Options->AutoCheckUpdate = [this] { return AutoCheckUpdate(); };
    Options->FormCreate();
}

void TPixoltForm::OptionsButtonClick() {
    if (Options) Options->exec();
}

} // namespace pixolt
