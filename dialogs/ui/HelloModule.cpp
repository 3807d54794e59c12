#include "dialogs/ui/HelloModule.h"

#include "dialogs/ui/Pictures.h"
#include "lang/Language.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/StartLanguage.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace pixolt {

namespace {

constexpr int kPanelTop = 34;
constexpr int kPanelHeight = 250;
constexpr int kPictureSide = 130;
constexpr int kHeadingTop = 140;
constexpr int kTextTop = 164;
constexpr int kTextMargin = 4;

QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void SetBold(QLabel* l, int pixelSize = 0) {
    QFont f = l->font();
    f.setBold(true);
    if (pixelSize > 0) f.setPixelSize(pixelSize);
    l->setFont(f);
}

// Labels take the size of their text. The line breaks of the texts were made
// for a narrow font; where a line does not fit (a wider font, a longer
// translation) the text flows as one paragraph inside the window instead.
void FitLabel(QLabel* l, int availableWidth) {
    l->setWordWrap(false);
    l->adjustSize();
    if (l->width() <= availableWidth) return;
    l->setText(l->text().replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
    l->setWordWrap(true);
    l->resize(availableWidth, l->heightForWidth(availableWidth));
}

} // namespace

THelloForm::THelloForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelloForm"));
    setWindowTitle(QStringLiteral("Quorna - Pixolt X"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);

    Label1 = NewLabel(this, "Label1");
    Label1->setText(QStringLiteral("Вас приветвует Quorna - Pixolt X"));
    SetBold(Label1);
    Label1->move(0, 10);

    Panel1 = MakePage("Panel1", Image3, 1, Label3, "Label3", Label2, "Label2");
    Panel2 = MakePage("Panel2", Image1, 2, Label4, "Label4", Label5, "Label5");
    Panel3 = MakePage("Panel3", Image2, 3, Label6, "Label6", Label7, "Label7");
    Panel4 = MakePage("Panel4", Image4, 4, Label8, "Label8", Label9, "Label9");
    Panel5 = MakePage("Panel5", Image5, 5, Label10, "Label10", Label11, "Label11");
    pages_[0] = Panel1;
    pages_[1] = Panel2;
    pages_[2] = Panel3;
    pages_[3] = Panel4;
    pages_[4] = Panel5;
    Image3->setObjectName(QStringLiteral("Image3"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image4->setObjectName(QStringLiteral("Image4"));
    Image5->setObjectName(QStringLiteral("Image5"));
    SetBold(Label3, 13);
    for (QLabel* heading : {Label4, Label6, Label8, Label10})
        SetBold(heading);

    Label3->setText(QStringLiteral("Размер фотографии"));
    Label2->setText(QStringLiteral("Меняйте масштаб нескольких изображений одновременно.\n"
                                   "Изменяйте размеры изображений сохраняя качество для \n"
                                   "отправки по электронной почте, загрузки в социальные\n"
                                   "сети, экономии места на диске или любых других целей."));
    Label4->setText(QStringLiteral("Название"));
    Label5->setText(QStringLiteral("Переименуйте все фотографии по заданному шаблону."));
    Label6->setText(QStringLiteral("Фильтры"));
    Label7->setText(QStringLiteral("Используйте встроенные фильтры для обработки фото."));
    Label8->setText(QStringLiteral("Поворот и зеркальное отражение изображения"));
    Label9->setText(QStringLiteral("Меняйте ориентацию изображений одним кликом."));
    Label10->setText(QStringLiteral("Обновления"));
    Label11->setText(QStringLiteral("Получайте уведомления о новых версиях программы."));

    CheckBox1 = new QCheckBox(QStringLiteral("Больше не показывать"), Panel5);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->move(8, kPanelHeight - 26);
    CheckBox1->adjustSize();

    BitBtn1 = new QPushButton(QStringLiteral("Дальше"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(235, 288, 75, 25);
    BitBtn1->setDefault(true);
    BitBtn1->setFocus();
    connect(BitBtn1, &QPushButton::clicked, this, &THelloForm::BitBtn1Click);

    for (QWidget* page : pages_)
        page->hide();
    Panel1->show();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

QWidget* THelloForm::MakePage(const char* name, QLabel*& image, int picture, QLabel*& heading,
                              const char* headingName, QLabel*& text, const char* textName) {
    auto* page = new QWidget(this);
    page->setObjectName(QString::fromLatin1(name));
    page->setGeometry(0, kPanelTop, kClientWidth, kPanelHeight);
    image = new QLabel(page);
    image->setPixmap(WelcomePicture(picture, kPictureSide));
    image->setGeometry(0, 0, kPictureSide, kPictureSide);
    image->setAlignment(Qt::AlignCenter);
    heading = NewLabel(page, headingName);
    heading->move(0, kHeadingTop);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text = NewLabel(page, textName);
    text->move(0, kTextTop);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return page;
}

void THelloForm::FormCreate() {
    pageCounter_ = 1;
}

void THelloForm::FillTexts(int languageIndex) {
    const auto text = [languageIndex](const char* key) { return LangText(key, languageIndex); };
    Label1->setText(text("WelcomeLng") + QStringLiteral("Quorna - Pixolt X"));
    QLabel* const labels[] = {Label2, Label3, Label4, Label5,  Label6,
                              Label7, Label8, Label9, Label10, Label11};
    for (int i = 0; i < 10; ++i)
        labels[i]->setText(text(QStringLiteral("WelcomeLng%1").arg(i + 1).toLatin1().constData()));
    CheckBox1->setText(text("WelcomeLng11"));
    CheckBox1->adjustSize();
    BitBtn1->setText(text("WelcomeLng12"));

    // The pictures are named after their page's heading for screen readers.
    const std::pair<QLabel*, QLabel*> pictures[] = {
        {Image3, Label3}, {Image1, Label4}, {Image2, Label6}, {Image4, Label8}, {Image5, Label10}};
    for (const auto& [image, heading] : pictures)
        image->setAccessibleName(heading->text());
}

void THelloForm::CentreControls() {
    // The page panels span the whole window, so one rule serves the title and
    // the controls inside a page alike.
    const int outer = frameGeometry().width();
    const int available = outer - 2 * kTextMargin;
    QLabel* const controls[] = {Label1, Image1, Image2, Image3, Image4, Image5, Label2,  Label3,
                                Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11};
    for (QLabel* c : controls) {
        if (c->pixmap().isNull()) FitLabel(c, available);
        c->move((outer - c->width()) / 2, c->y());
    }
    // A heading that needed two lines pushes its description down.
    const std::pair<QLabel*, QLabel*> pages[] = {
        {Label3, Label2}, {Label4, Label5}, {Label6, Label7}, {Label8, Label9}, {Label10, Label11}};
    for (const auto& [heading, text] : pages)
        text->move(text->x(), std::max(kTextTop, heading->y() + heading->height() + 6));
}

void THelloForm::BitBtn1Click() {
    if (pageCounter_ == kPageCount) {
        SettingsStore store;
        store.WriteBool(key::ShowGreeting, CheckBox1->isChecked());
        store.Sync();
        accept();
        return;
    }
    for (QWidget* page : pages_)
        page->hide();
    if (pageCounter_ >= 0 && pageCounter_ < kPageCount) pages_[pageCounter_]->show();
    ++pageCounter_;
}

bool ShowWelcomeIfWanted(QWidget* parent) {
    THelloForm form(parent);
    const SettingsStore store;
    form.FillTexts(StartLanguageIndex(store));
    form.CentreControls();
    if (store.BoolOr(key::ShowGreeting)) return false;
    form.exec();
    return true;
}

} // namespace pixolt
