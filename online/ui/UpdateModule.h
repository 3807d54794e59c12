#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace pixolt {

// The update notice: what the new version brings, and a button that opens
// the product page. The text comes from the server and is shown as plain
// text only.
class TUpdateCenterForm : public QDialog {
    Q_OBJECT
public:
    // languageIndex chooses the product page the button opens.
    explicit TUpdateCenterForm(int languageIndex, QWidget* parent = nullptr);

    // The translated caption and button text.
    void SetTexts(const QString& caption, const QString& buttonText);

    // Adds lines at the end of the memo.
    void AppendLines(const QStringList& lines);

    QPlainTextEdit* UpdateMemo = nullptr;
    QPushButton* UpdateButton = nullptr;

public slots:
    // Opens the product page in the browser and closes the notice.
    void UpdateButtonClick();

private:
    int languageIndex_;
    QStringList lines_;
};

} // namespace pixolt
