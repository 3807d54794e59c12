#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QAbstractButton;
class QComboBox;
class QLabel;
class QWidget;

namespace pixolt {

// What every window's re-texting does alike.

// A menu text shown on a label: the accelerator marks go ("&&" stays a "&").
QString WithoutAccelerators(const QString& text);
// A caption names what follows it; its name for a screen reader is the text
// without the colon.
QString AccessibleFromCaption(const QString& caption);
void SetLabel(QLabel* label, const QString& text);
void SetButton(QAbstractButton* button, const QString& text);
// Hints of the buttons that show only a picture: the hint is their name too.
void SetPictureHint(QWidget* w, const QString& hint);
// Replaces item texts of a list without changing which item is chosen.
void SetItems(QComboBox* list, std::initializer_list<std::pair<int, QString>> items);

} // namespace pixolt
