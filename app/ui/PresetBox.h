#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace pixolt {

// The preset box of the job group: the list of the saved presets, by name,
// and the buttons that save the job under a name, rename and delete the
// chosen preset. Choosing a preset asks for it to be applied; what a preset
// holds and where it is kept is the window's and the preset store's
// (job/Presets.h).
class PresetBox : public QWidget {
    Q_OBJECT
public:
    explicit PresetBox(QWidget* parent);

    QLabel* PresetLabel = nullptr;
    QComboBox* PresetComboBox = nullptr; // "no preset", then the names
    QPushButton* PresetSaveButton = nullptr;
    QPushButton* PresetRenameButton = nullptr;
    QPushButton* PresetDeleteButton = nullptr;

    // Lists `names` and shows `current` chosen (none: "no preset"), without
    // asking for anything to be applied.
    void ShowNames(const QStringList& names, const QString& current);
    // The chosen preset's name; empty for "no preset".
    QString Current() const;

    void Retext(int languageIndex);
    void LayOutCaptions();

signals:
    // The user chose the preset `name`.
    void presetChosen(const QString& name);
    void saveClicked();
    void renameClicked();
    void deleteClicked();

private:
    // Rename and delete need a chosen preset.
    void FollowChoice();

    bool indexJustChanged_ = false;
};

} // namespace pixolt
