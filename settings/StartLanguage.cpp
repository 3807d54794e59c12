#include "settings/StartLanguage.h"

#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace pixolt {

int StartLanguageIndex(const SettingsStore& store) {
    if (store.Contains(key::Language)) {
        const auto n = store.ReadInt(key::Language);
        return (n && (*n == 0 || *n == 1)) ? *n : 0;
    }
    if (const auto word = store.ReadText(key::LanguageSetup))
        return *word == QLatin1String("english") ? 1 : 0;
    return 0;
}

} // namespace pixolt
