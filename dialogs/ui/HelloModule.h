#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pixolt {

// The welcome window: five pages that introduce the program, turned by the
// "Next" button. On the last page the user can ask not to see it again.
class THelloForm : public QDialog {
    Q_OBJECT
public:
    explicit THelloForm(QWidget* parent = nullptr);

    static constexpr int kClientWidth = 314;
    static constexpr int kClientHeight = 319;
    static constexpr int kPageCount = 5;

    // Gives every label, the check box and the button their texts.
    void FillTexts(int languageIndex);
    // Centres the title, the pictures and the page texts horizontally.
    void CentreControls();

    // Turns to the next page; on the last page stores the "don't show again"
    // choice and closes the window.
    void BitBtn1Click();

    // The page the next press of "Next" shows, counting from 0 (starts at 1).
    int PageCounter() const { return pageCounter_; }

    QLabel* Label1 = nullptr; // title
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel4 = nullptr;
    QWidget* Panel5 = nullptr;
    QLabel* Image1 = nullptr; // page 2
    QLabel* Image2 = nullptr; // page 3
    QLabel* Image3 = nullptr; // page 1
    QLabel* Image4 = nullptr; // page 4
    QLabel* Image5 = nullptr; // page 5
    QLabel* Label2 = nullptr; // page 1 description
    QLabel* Label3 = nullptr; // page 1 heading
    QLabel* Label4 = nullptr; // page 2 heading
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr; // page 3 heading
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr; // page 4 heading
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr; // page 5 heading
    QLabel* Label11 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "don't show again"
    QPushButton* BitBtn1 = nullptr; // "Next"

private:
    void FormCreate();
    QWidget* MakePage(const char* name, QLabel*& image, int picture, QLabel*& heading,
                      const char* headingName, QLabel*& text, const char* textName);

    QWidget* pages_[kPageCount] = {};
    int pageCounter_ = 1;
};

// The welcome step of start-up, before the main window shows: builds the
// window in the language the program starts in and shows it modally unless
// the user asked not to see it again. True when it was shown.
bool ShowWelcomeIfWanted(QWidget* parent = nullptr);

} // namespace pixolt
