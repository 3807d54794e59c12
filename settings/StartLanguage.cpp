#include "settings/StartLanguage.h"

#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace pixolt {

int StartLanguageIndex(const SettingsStore& store) {
    // A number of another type (text) counts as absent, as in the settings
    // dialog; a number outside the list is Russian.
    if (const auto n = store.ReadInt(key::Language)) return (*n == 0 || *n == 1) ? *n : 0;
    if (const auto word = store.ReadText(key::LanguageSetup))
        return *word == QLatin1String("english") ? 1 : 0;
    return 0;
}

} // namespace pixolt
