#include "app/ui/MainModule.h"

#include "dialogs/ui/OptionsModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "lang/ui/ApplyLanguage.h"
#include "settings/LiveSettings.h"

#include <QAction>

namespace pixolt {

void TPixoltForm::ConnectOptions() {
    connect(OptionsButton, &QAction::triggered, this, &TPixoltForm::OptionsButtonClick);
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
    connect(Options, &TOptionsForm::columnWidthsApplied, this, &TPixoltForm::ApplyColumnWidths);
    connect(Options, &TOptionsForm::languageApplied, this,
            [this](int language) { ApplyLanguage(*this, *Options, language); });
    // The update check talks to the maker's server; tests leave it unwired.
    // It is wired before the dialog's creation runs it.
    if (wireUpdateCheck) Options->AutoCheckUpdate = [this] { return AutoCheckUpdate(); };
    Options->FormCreate();
}

void TPixoltForm::OptionsButtonClick() {
    if (Options) Options->exec();
}

} // namespace pixolt
