#include "app/ui/ApplyLanguage.h"

#include "app/ui/MainModule.h"
#include "dialogs/ui/OptionsModule.h"
#include "lang/ui/QtTranslations.h"

namespace pixolt {

// Both windows get their texts before either lays out its captions again.
void ApplyLanguage(TPixoltForm& main, TOptionsForm& options, int languageIndex) {
    UseQtTranslations(languageIndex);
    main.Retext(languageIndex);
    options.Retext(languageIndex);
    main.LayOutCaptions();
    options.LayOutCaptions();
}

} // namespace pixolt
