#pragma once

namespace pixolt {

class SettingsStore;

// The language the program starts in, before the settings dialog exists:
// a stored Language of 0 or 1 as it is (any other number counts as 0);
// without one, a stored LanguageSetup text of exactly "english" gives 1;
// otherwise 0.
int StartLanguageIndex(const SettingsStore& store);

} // namespace pixolt
