#include "app/ui/MainModule.h"

#include "app/ui/EditCommands.h"
#include "app/ui/ListPanel.h"
#include "convert/SavingFormatText.h"
#include "lang/Language.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace pixolt {

void TPixoltForm::Retext(int languageIndex) {
    for (const auto& [action, key] : ownTexts_)
        action->setText(LangText(key, languageIndex));
    list_->Retext(languageIndex);
    edits_->Retext(languageIndex);
    ImageGroupBox->Retext(languageIndex);
    InformationGroupBox->Retext(languageIndex, RunningBatch() != nullptr);

    // Status bar: the output format in the new language, no stale progress.
    StatusPanel(6)->setText(ChangeStBar(OutputImageComboBox->currentData().toInt(), languageIndex));
    StatusPanel(5)->clear();
}

void TPixoltForm::LayOutCaptions() {
    InformationGroupBox->LayOutCaptions();
}

} // namespace pixolt
