#pragma once

#include "dialogs/HelpFile.h"

#include <functional>

class QWidget;

namespace pixolt {

// Reports a help file that exists but cannot be read: caption and text.
using HelpErrorReport = std::function<void(const QString& caption, const QString& text)>;

// The Help menu's "Help" command (F1) and the settings dialog's help picture:
// opens the help file that belongs to this program, in the language of the
// given index where the help is shown as web pages. A missing or altered file
// opens nothing and says nothing; an unreadable one is reported in a message
// box owned by parent.
void OpenHelp(QWidget* parent, int languageIndex);

// The same with every part given, so that tests choose the folders, the
// digests, the viewer question, the opener and the report.
HelpOpenResult OpenHelp(int languageIndex, const HelpLocations& where,
                        const QString& expectedDigest, const HtmlHelpDigests& htmlDigests,
                        ChmViewerProbe& probe, Desktop& opener, const HelpErrorReport& report);

} // namespace pixolt
