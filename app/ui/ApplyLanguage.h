#pragma once

namespace pixolt {

class TOptionsForm;
class TPixoltForm;

// Re-texts the main window and the settings dialog in a language (0 Russian,
// 1 English; any other index reads the Russian texts) and lays their captions
// out again around the new texts. Lists keep their selection; the status bar's
// output format text is rebuilt and its progress text emptied. The dialog's
// window title is left alone: its page buttons set it.
void ApplyLanguage(TPixoltForm& main, TOptionsForm& options, int languageIndex);

} // namespace pixolt
