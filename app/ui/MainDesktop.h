#pragma once

#include <QString>

class QWidget;

namespace pixolt {

// What the main window and its panels ask through the desktop interface.

// The folder chooser that the output folder and the add-folder command
// share, with its texts in a language: the chosen folder, or empty when
// cancelled.
QString ChooseFolder(QWidget* owner, int languageIndex);

// An error box over a window.
void ShowError(QWidget* owner, const QString& caption, const QString& text);

} // namespace pixolt
