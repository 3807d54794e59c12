#pragma once

#include "online/NewsDocument.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace pixolt {

// The news window: a picture at the left, the title, three feature lines and
// the news text. Everything in it comes from the server and is shown as
// plain text only: no markup, no links.
class TNewsForm : public QDialog {
    Q_OBJECT
public:
    explicit TNewsForm(QWidget* parent = nullptr);

    // Fills the labels and the memo from the document.
    void ShowNews(const NewsDocument& news);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr; // title
    QLabel* Label3 = nullptr; // feature lines
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

} // namespace pixolt
