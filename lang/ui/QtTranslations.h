#pragma once

namespace pixolt {

// Makes Qt's own dialogs and buttons (the file and folder choosers, message
// box buttons, the colour and font dialogs) speak the interface language:
// Qt's Russian translations are loaded for Russian and taken away for
// English. Open windows follow through Qt's language-change events.
// Without Qt's translations installed, Qt's English stays.
void UseQtTranslations(int languageIndex);

} // namespace pixolt
