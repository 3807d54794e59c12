#pragma once

#include <QDialog>

class QLabel;

namespace pixolt {

// The progress window of a folder being read: which file is being added.
// It has no close button and ignores the close key: it goes when the folder
// is read.
class TLoadFilesForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoadFilesForm(int languageIndex, QWidget* parent = nullptr);

    // Shows the file being added: its stored path, name, extension as
    // spelled and size text.
    void ShowFile(const QString& path, const QString& name, const QString& sizeText);

    QLabel* Label7 = nullptr; // title
    QLabel* Label1 = nullptr;
    QLabel* PathFileLoadLabel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* FileLoadLabel = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* FormatLoadLabel = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* TotalSpaceDiskLoadLabel = nullptr;

    // Lets the window close (it refuses while a folder is being read).
    void Finish();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void PlaceLabels();
    bool finished_ = false;
};

} // namespace pixolt
