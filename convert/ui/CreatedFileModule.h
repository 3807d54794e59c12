#pragma once

#include "convert/ExistingFile.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace pixolt {

// The question about an output file that already exists: overwrite it, write
// under a new numbered name, or skip it, for this file or for every further
// file of the run. It opens without blocking the caller (the window stays
// alive while it is up) and reports through the asker's callback once it
// closes. Its close box answers nothing: the memory stays as it was.
class TCreatedFileForm : public QDialog, public ExistingFileAsker {
    Q_OBJECT
public:
    explicit TCreatedFileForm(QWidget* parent = nullptr);

    // The language of the moment; without it, the first of the catalogue.
    std::function<int()> LanguageSource;

    void Ask(const QString& outputPath, ExistingFileMemory& memory,
             std::function<void()> answered) override;

    // Gives the window its texts in a language and places the path after its
    // caption; done on every question.
    void ApplyTexts(int languageIndex);

    // The path asked about, in full (the label may show it shortened).
    QString AskedPath() const { return path_; }

    QLabel* Label1 = nullptr; // "File:"
    QLabel* Label2 = nullptr; // the output path
    QLabel* Label3 = nullptr; // "Choose an action:"
    QPushButton* OverwriteButton = nullptr;
    QPushButton* RenameButton = nullptr;
    QPushButton* SkipButton = nullptr;
    QPushButton* OverwriteAllButton = nullptr;
    QPushButton* RenameAllButton = nullptr;
    QPushButton* SkipAllButton = nullptr;

public slots:
    void OverwriteButtonClick();
    void RenameButtonClick();
    void SkipButtonClick();
    void OverwriteAllButtonClick();
    void RenameAllButtonClick();
    void SkipAllButtonClick();

private:
    void FormCreate();
    void Answer(ExistingFileChoice choice);
    void ShowPath();
    // Sizes the buttons (and the window) to their texts in both languages.
    void PlaceButtons();
    void OnFinished();

    ExistingFileMemory* memory_ = nullptr;
    std::function<void()> answered_;
    QString path_;
};

} // namespace pixolt
