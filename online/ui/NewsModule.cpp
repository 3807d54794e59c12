/*
 * Builds the fixed-size news window and fills it from a document. The constructor creates all the
 * widgets as children of the form, so Qt frees them with it, and ShowNews only replaces their
 * contents and may be called again. Positions are absolute, so a change to the window's size has
 * to be carried through to each of them.
 */
#include "online/ui/NewsModule.h"

#include "dialogs/ui/Pictures.h"

#include "online/Version.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

namespace pixolt {

namespace {
// The program's icon in the picture strip at the left, with a margin.
constexpr int kNewsPictureSide = 176;

// The label starts at the text column, x = 225, and ends 8 pixels before the right edge, which
// makes it 492 wide. Its height follows the font: 19 pixels give 29.
QLabel* PlainLabel(QWidget* parent, const char* name, int top, int pixelSize, bool bold) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    l->setOpenExternalLinks(false);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setGeometry(225, top, 725 - 225 - 8, pixelSize + 10);
    return l;
}
} // namespace

TNewsForm::TNewsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("NewsForm"));
    setWindowTitle(QStringLiteral("Quorna Software"));
    setFixedSize(725, 405);

    // A white window: the text is dark whatever the desktop's theme, or a
    // dark theme would leave it unreadable.
    QPalette pal = palette();
    // Window and WindowText colour the form and its labels, Base and Text the memo. Setting only
    // one colour of a pair could put light text on white.
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The strip is 201 wide, so the centred picture of 176 keeps about 12 pixels free on either
    // side.
    Image1->setGeometry(0, 0, 201, 405);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(ProgramPicture(QSize(kNewsPictureSide, kNewsPictureSide)));
    // A label that holds only a picture has no text for a screen reader to announce.
    Image1->setAccessibleName(windowTitle());

    Label1 = PlainLabel(this, "Label1", 8, 19, true);
    Label3 = PlainLabel(this, "Label3", 48, 13, false);
    Label4 = PlainLabel(this, "Label4", 70, 13, false);
    Label5 = PlainLabel(this, "Label5", 92, 13, false);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(225, 128, 480, 177);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QFont mf = Memo1->font();
    mf.setPixelSize(13);
    Memo1->setFont(mf);

    // Centres on the parent's screen, or on the primary one without a parent. This relies on the
    // fixed size set above, as rect() supplies half the width and height to subtract.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TNewsForm::ShowNews(const NewsDocument& news) {
    Label1->setText(news.title);
    Label3->setText(news.features1);
    Label4->setText(news.features2);
    Label5->setText(news.features3);
    QStringList lines;
    // The elements follow one another without a separator, and MemoLines evens out their different
    // line ends. An empty element leaves a blank line; without any element the memo is cleared.
    for (const QString& t : news.textNews)
        lines += MemoLines(t);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    Memo1->setAccessibleName(news.title);
}

} // namespace pixolt
