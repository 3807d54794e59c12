#pragma once

#include <QByteArrayView>

#include <optional>

namespace pixolt {

class SettingsStore;

// The language stored for the program, if any: a stored Language of 0 or 1
// as it is (any other number counts as 0); without one, a stored
// LanguageSetup text of exactly "english" gives 1 and any other text 0.
std::optional<int> StoredLanguageIndex(const SettingsStore& store);

// The language the desktop's locale asks for, from the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty (the order the C library
// follows for messages): 0 (Russian) for a Russian locale ("ru",
// "ru_RU.UTF-8", "ru_UA@…"), 1 (English) for any other or none.
int LocaleLanguageIndex(QByteArrayView lcAll, QByteArrayView lcMessages, QByteArrayView lang);
// The same, from this process's environment.
int LocaleLanguageIndex();

// The language the program starts in, before the settings dialog exists: the
// stored one, or else the desktop's.
int StartLanguageIndex(const SettingsStore& store);

} // namespace pixolt
