#include "convert/ui/CreatedFileModule.h"

#include "lang/Language.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace pixolt {

namespace {

constexpr int kClientWidth = 380;
constexpr int kClientHeight = 144;
// The design's button grid: width, height, left edge, gap between columns,
// rows' tops.
constexpr int kButtonWidth = 108;
constexpr int kButtonHeight = 25;
constexpr int kButtonLeft = 8;
constexpr int kButtonGap = 20;
constexpr int kButtonTops[2] = {75, 112};

// The buttons in their grid order with their catalogue keys.
struct ButtonText {
    QPushButton* TCreatedFileForm::*button;
    const char* key;
};
constexpr ButtonText kButtonTexts[6] = {
    {&TCreatedFileForm::OverwriteButton, "OverwriteLng"},
    {&TCreatedFileForm::RenameButton, "RenameLng"},
    {&TCreatedFileForm::SkipButton, "SkipLng"},
    {&TCreatedFileForm::OverwriteAllButton, "OverwriteAllLng"},
    {&TCreatedFileForm::RenameAllButton, "RenameAllLng"},
    {&TCreatedFileForm::SkipAllButton, "SkipAllLng"},
};

// The width a push button needs for `text` in its font and style, as its own
// size hint reckons it.
int NeededWidth(const QPushButton& button, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = text;
    const QSize content = button.fontMetrics().size(Qt::TextShowMnemonic, text);
    return button.style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, content, &button)
        .width();
}

// A menu text without its keyboard-accelerator marks ("&&" stays one "&").
QString WithoutAccelerator(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i == text.size()) break;
        out += text[i];
    }
    return out;
}

} // namespace

TCreatedFileForm::TCreatedFileForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    FormCreate();
}

void TCreatedFileForm::FormCreate() {
    setObjectName(QStringLiteral("CreatedFileForm"));
    setWindowTitle(QStringLiteral("Файл создан"));
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    setWindowModality(Qt::ApplicationModal);

    auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Файл: "), 16, 16);
    Label2 = label("Label2", QString(), 55, 16);
    Label3 = label("Label3", QStringLiteral("Выберите действие: "), 16, 48);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    // Created in focus order: the three answers for this file, then the
    // three for every further file; PlaceButtons puts them in their grid.
    OverwriteButton = button("OverwriteButton", QStringLiteral("Перезаписать"));
    RenameButton = button("RenameButton", QStringLiteral("Переименовать"));
    SkipButton = button("SkipButton", QStringLiteral("Пропустить"));
    OverwriteAllButton = button("OverwriteAllButton", QStringLiteral("Перезаписать все"));
    RenameAllButton = button("RenameAllButton", QStringLiteral("Переименовать все"));
    SkipAllButton = button("SkipAllButton", QStringLiteral("Пропустить все"));
    PlaceButtons();
    setTabOrder(OverwriteButton, RenameButton);
    setTabOrder(RenameButton, SkipButton);
    setTabOrder(SkipButton, OverwriteAllButton);
    setTabOrder(OverwriteAllButton, RenameAllButton);
    setTabOrder(RenameAllButton, SkipAllButton);

    connect(OverwriteButton, &QPushButton::clicked, this, &TCreatedFileForm::OverwriteButtonClick);
    connect(RenameButton, &QPushButton::clicked, this, &TCreatedFileForm::RenameButtonClick);
    connect(SkipButton, &QPushButton::clicked, this, &TCreatedFileForm::SkipButtonClick);
    connect(OverwriteAllButton, &QPushButton::clicked, this,
            &TCreatedFileForm::OverwriteAllButtonClick);
    connect(RenameAllButton, &QPushButton::clicked, this, &TCreatedFileForm::RenameAllButtonClick);
    connect(SkipAllButton, &QPushButton::clicked, this, &TCreatedFileForm::SkipAllButtonClick);
    connect(this, &QDialog::finished, this, &TCreatedFileForm::OnFinished);
}

void TCreatedFileForm::ApplyTexts(int languageIndex) {
    setWindowTitle(LangText("FileExistsLng", languageIndex));
    Label1->setText(WithoutAccelerator(LangText("FileMenuLng", languageIndex)) + QLatin1Char(':'));
    Label1->adjustSize();
    Label3->setText(LangText("SelectActionLng", languageIndex));
    Label3->adjustSize();
    OverwriteButton->setText(LangText("OverwriteLng", languageIndex));
    RenameButton->setText(LangText("RenameLng", languageIndex));
    SkipButton->setText(LangText("SkipLng", languageIndex));
    OverwriteAllButton->setText(LangText("OverwriteAllLng", languageIndex));
    RenameAllButton->setText(LangText("RenameAllLng", languageIndex));
    SkipAllButton->setText(LangText("SkipAllLng", languageIndex));
    PlaceButtons();
    Label2->move(Label1->x() + Label1->width() + 4, Label2->y());
    ShowPath();
}

void TCreatedFileForm::PlaceButtons() {
    // One width for all six, the design's unless a text of either language
    // needs more in this font ("Переименовать все" does in many): the window
    // keeps its size when the language changes, and grows rather than cut a
    // text.
    int width = kButtonWidth;
    for (const ButtonText& b : kButtonTexts)
        for (const int language : {kRussian, kEnglish})
            width = std::max(width, NeededWidth(*(this->*b.button), LangText(b.key, language)));
    for (int i = 0; i < 6; ++i)
        (this->*kButtonTexts[i].button)
            ->setGeometry(kButtonLeft + (i % 3) * (width + kButtonGap), kButtonTops[i / 3], width,
                          kButtonHeight);
    setFixedSize(std::max(kClientWidth, 2 * kButtonLeft + 3 * width + 2 * kButtonGap),
                 kClientHeight);
}

void TCreatedFileForm::ShowPath() {
    // A long path is shortened in its middle to fit the fixed window; the
    // whole path stays in the hint and the accessible name.
    const QString shown = QDir::toNativeSeparators(path_);
    const int room = width() - Label2->x() - 8;
    Label2->setText(Label2->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
    Label2->adjustSize();
    Label2->setToolTip(shown);
    Label2->setAccessibleName(shown);
}

void TCreatedFileForm::Ask(const QString& outputPath, ExistingFileMemory& memory,
                           std::function<void()> answered) {
    memory_ = &memory;
    answered_ = std::move(answered);
    path_ = outputPath;
    ApplyTexts(LanguageSource ? LanguageSource() : 0);
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    OverwriteButton->setFocus();
    open();
}

void TCreatedFileForm::Answer(ExistingFileChoice choice) {
    if (memory_) memory_->Choose(choice);
    accept();
}

void TCreatedFileForm::OverwriteButtonClick() {
    Answer(Overwrite);
}
void TCreatedFileForm::RenameButtonClick() {
    Answer(Rename);
}
void TCreatedFileForm::SkipButtonClick() {
    Answer(Skip);
}
void TCreatedFileForm::OverwriteAllButtonClick() {
    Answer(OverwriteAll);
}
void TCreatedFileForm::RenameAllButtonClick() {
    Answer(RenameAll);
}
void TCreatedFileForm::SkipAllButtonClick() {
    Answer(SkipAll);
}

void TCreatedFileForm::OnFinished() {
    memory_ = nullptr;
    auto answered = std::move(answered_);
    answered_ = nullptr;
    if (answered) answered();
}

} // namespace pixolt
