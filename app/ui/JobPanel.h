#pragma once

#include <QGroupBox>

#include <string_view>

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
    // The sizing modes' controls, and the presets (app/ui/SizeModeControls.h,
    // app/ui/PresetBox.h).
    SizeModeControls* Modes = nullptr;
    PresetBox* Presets = nullptr;

    // Writes the controls' part of the job into `job`: sizes and modes, the
    // output format, the folder. A size field that holds no number reads as
    // 0 and, where the chosen mode uses it, gives why no output can be made
    // (a catalogue key); otherwise the result is empty.
    std::string_view ReadInto(Job& job) const;
    // Shows that part of a job in the controls.
    void Show(const Job& job);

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
    // A control that says how big the outputs are changed.
    void sizeChanged();

private:
    bool showing_ = false;
};

} // namespace pixolt
