#include "settings/StartLanguage.h"

#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QtGlobal>

namespace pixolt {

std::optional<int> StoredLanguageIndex(const SettingsStore& store) {
    // A number of another type (text) counts as absent, as in the settings
    // dialog; a number outside the list is Russian.
    if (const auto n = store.ReadInt(key::Language)) return (*n == 0 || *n == 1) ? *n : 0;
    if (const auto word = store.ReadText(key::LanguageSetup))
        return *word == QLatin1String("english") ? 1 : 0;
    return std::nullopt;
}

int LocaleLanguageIndex(QByteArrayView lcAll, QByteArrayView lcMessages, QByteArrayView lang) {
    // An empty variable counts as unset, as for setlocale().
    QByteArrayView locale = lcAll;
    if (locale.isEmpty()) locale = lcMessages;
    if (locale.isEmpty()) locale = lang;
    // language[_territory][.codeset][@modifier]: only the language part
    // decides, so that "rue_UA" (Rusyn) is not taken for Russian.
    qsizetype end = 0;
    while (end < locale.size() && locale[end] != '_' && locale[end] != '.' && locale[end] != '@')
        ++end;
    return locale.first(end) == QByteArrayView("ru") ? 0 : 1;
}

int LocaleLanguageIndex() {
    return LocaleLanguageIndex(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"));
}

int StartLanguageIndex(const SettingsStore& store) {
    if (const auto stored = StoredLanguageIndex(store)) return *stored;
    return LocaleLanguageIndex();
}

} // namespace pixolt
