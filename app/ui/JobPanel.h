#pragma once

#include "convert/OutputSet.h"

#include <QGroupBox>

#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pixolt {

struct Job;
class PresetBox;
class SizeModeControls;

// The job group: the output size (width, height, the two modes, the standard
// sizes, and the sizing modes beside them), the output format, the preset
// box, the output folder and the start button. It reads and shows its part
// of a job; the window adds what the settings dialog states.
class JobPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit JobPanel(QWidget* parent);

    QLabel* Label1 = nullptr; // width caption
    QLabel* Label2 = nullptr; // height caption
    QLabel* Label3 = nullptr; // output format caption
    QLabel* Label4 = nullptr; // standard size caption
    QLineEdit* WidthImage = nullptr;
    QLineEdit* HeightImage = nullptr;
    QCheckBox* ProportionalCheckBox = nullptr;
    QCheckBox* FixedHeightCheckBox = nullptr;
    QComboBox* ChangeImageComboBox = nullptr;
    QComboBox* OutputImageComboBox = nullptr;
    QLabel* SaveFolderLabel = nullptr;
    QLineEdit* SaveFolderLabeledEdit = nullptr;
    QPushButton* SaveFolderButton = nullptr;
    QPushButton* ResizeButton = nullptr;
    // Opens the outputs of the set and the byte limit; says how many
    // outputs the job makes.
    QPushButton* OutputsButton = nullptr;
    // The sizing modes' controls, and the presets (app/ui/SizeModeControls.h,
    // app/ui/PresetBox.h).
    SizeModeControls* Modes = nullptr;
    PresetBox* Presets = nullptr;

    // Writes the controls' part of the job into `job`: sizes and modes, the
    // output format, the folder, the further outputs of its set and the byte
    // limit. A size field that holds no number reads as
    // 0 and, where the chosen mode uses it, gives why no output can be made
    // (a catalogue key); otherwise the result is empty.
    std::string_view ReadInto(Job& job) const;
    // Shows that part of a job in the controls.
    void Show(const Job& job);
    // Opens the outputs dialog on `job` (the job as the window states it);
    // OK takes its set and byte limit. True when they were taken.
    bool EditOutputs(const Job& job);

    // The output number of the chosen format (kSourceFormatIndex for "same
    // as the source"), or -1.
    int OutputNumber() const;
    // Writes the standard size of a list item into the width and height fields.
    void ApplyStandardSize(int index);
    // The screen item names the screen's size (at start-up).
    void ShowScreenSize();
    // The start button's two faces: it stops a run under way.
    void ShowRunning(bool running, int languageIndex);

    void Retext(int languageIndex, bool running);
    // Places the controls around their captions (after a re-texting).
    void LayOutCaptions();

signals:
    void outputFormatChanged();
    void saveFolderClicked();
    void startClicked();
    void outputsClicked();
    // A control that says how big the outputs are changed.
    void sizeChanged();

private:
    void ShowOutputCount();

    bool showing_ = false;
    int languageIndex_ = 0;
    // The set and the byte limit, as the outputs dialog last took them or a
    // job shown brought them.
    std::vector<SetOutput> outputs_;
    qint64 maxBytes_ = 0;
    bool keepIfSmaller_ = false;
};

} // namespace pixolt
