#pragma once

#include "convert/OutputSet.h"
#include "job/Job.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace pixolt {

// The outputs of a job: its own output first (the job group's size and
// format, shown and not edited here), then the further outputs of its set,
// each a size (a width, or W x H in the job's sizing mode), a format, a
// quality and a name template; and the byte limit every output is held to.
// Nothing changes in the job until OK, which refuses a row that does not
// parse and two outputs that would take one name, saying which.
class OutputSetDialog : public QDialog {
    Q_OBJECT
public:
    OutputSetDialog(QWidget* parent, const Job& job, int languageIndex);

    QTableWidget* OutputsTable = nullptr; // row 0: the job's own output
    QLabel* OutputSizeLabel = nullptr;
    QLineEdit* OutputSizeEdit = nullptr; // WIDTH or WxH
    QLabel* OutputFormatLabel = nullptr;
    QComboBox* OutputFormatComboBox = nullptr; // each item carries its output number
    QLabel* OutputQualityLabel = nullptr;
    QSpinBox* OutputQualitySpinBox = nullptr;
    QLabel* OutputNameLabel = nullptr;
    QLineEdit* OutputNameEdit = nullptr;
    QPushButton* AddOutputButton = nullptr;
    QPushButton* RemoveOutputButton = nullptr;
    QLabel* MaxSizeLabel = nullptr;
    QSpinBox* MaxSizeSpinBox = nullptr; // KiB; 0: no limit
    QLabel* MaxSizeFormatsLabel = nullptr;
    QCheckBox* KeepIfSmallerCheckBox = nullptr;
    QLabel* ProblemLabel = nullptr; // why OK did not take the outputs
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Checks the rows and, when they hold, writes the set and the byte
    // limit into `job` (the job's own output's limit and every row's);
    // otherwise shows why and leaves `job` be.
    bool TakeInto(Job& job);
    // After OK: the job as it was given, with the set and the limit taken.
    const Job& Result() const { return result_; }

    void accept() override;

private:
    struct Row {
        SetOutput output;
        QString sizeText;       // as typed, when typed
        bool sizeTyped = false; // the size follows sizeText, not output.size
        bool added = false;     // made in this dialog: takes the dialog's limit
    };

    void ShowRows();
    void ShowRow(int table, const Row& row);
    void Select(int table);
    void TakeEditors();
    void FollowFormat();
    int CurrentRow() const; // index into rows_, or -1 for the first row or none

    Job job_;
    Job result_;
    int lang_ = 0;
    std::vector<Row> rows_;
    qint64 shownLimit_ = 0; // the limit as the job had it, in bytes
    bool loading_ = false;
};

// How a size of a set reads in the dialog: "640" for WIDTH wide with its
// proportions, "640x480" for a box in the job's mode, and otherwise the
// mode's name with its numbers.
QString SetSizeText(const SizeRules& size, const SizeRules& jobSize, int languageIndex);

// The size of a set's row from its text: WIDTH (wide with its proportions)
// or WxH (in the job's mode), sides 1 to 99999; nothing otherwise.
std::optional<SizeRules> ParseSetSize(const QString& text, const SizeRules& jobSize);

} // namespace pixolt
