#include "dialogs/ui/AboutModule.h"

#include "dialogs/ui/Pictures.h"
#include "lang/Language.h"
#include "settings/SettingsStore.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace pixolt {

namespace {

constexpr int kRowTops[3] = {152, 171, 190};
constexpr int kLeft = 8;
constexpr int kGap = 4;

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

QFrame* NewBevel(QWidget* parent, const char* name, int top) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(kLeft, top, TAboutForm::kClientWidth - 2 * kLeft, 2);
    return f;
}

int RightOf(const QLabel* l) {
    return l->x() + l->width() + kGap;
}

} // namespace

TAboutForm::TAboutForm(int languageIndex, Desktop& opener, QWidget* parent)
    : QDialog(parent), opener_(opener) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    setMouseTracking(true);

    const SettingsStore store;
    homePage_ = HomePageUrl(store);
    socialPage_ = SocialPageUrl(store);
    supportMail_ = SupportMailUrl(store);

    BuildControls();
    FormCreate(languageIndex);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutForm::BuildControls() {
    ImageAbout = new QLabel(this);
    ImageAbout->setObjectName(QStringLiteral("ImageAbout"));
    ImageAbout->setGeometry(kLeft, 8, 49, 57);
    ImageAbout->setAlignment(Qt::AlignCenter);
    ImageAbout->setPixmap(ProgramPicture(QSize(49, 57)));
    ImageAbout->setAccessibleName(QStringLiteral("Quorna - Pixolt X"));

    MainNameLabel = NewLabel(this, "MainNameLabel", QStringLiteral("Quorna - Pixolt X"), 80, 24);
    QFont bold = MainNameLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    MainNameLabel->setFont(bold);
    MainNameLabel->adjustSize();
    VersionLabel = NewLabel(this, "VersionLabel", QStringLiteral(" (version " PIXOLT_VERSION ")"),
                            std::max(230, MainNameLabel->x() + MainNameLabel->width()), 24);
    // On the name's baseline.
    VersionLabel->move(VersionLabel->x(), MainNameLabel->y() +
                                              MainNameLabel->fontMetrics().ascent() -
                                              VersionLabel->fontMetrics().ascent());

    Bevel1 = NewBevel(this, "Bevel1", 71);
    DeveloperLabel = NewLabel(this, "DeveloperLabel", QStringLiteral("Разработчик:"), kLeft, 79);
    DeveloperNameLabel = NewLabel(this, "DeveloperNameLabel", QStringLiteral("Quorna Software"),
                                  RightOf(DeveloperLabel), 79);
    Bevel2 = NewBevel(this, "Bevel2", 144);

    HomePage = NewLabel(this, "HomePage", QStringLiteral("Домашняя страница:"), kLeft, kRowTops[0]);
    TwitterLabel = NewLabel(this, "TwitterLabel", QStringLiteral("Twitter:"), kLeft, kRowTops[1]);
    EMailLabel = NewLabel(this, "EMailLabel", QStringLiteral("EMail:"), kLeft, kRowTops[2]);
    SiteLabel = MakeLink("SiteLabel", homePage_.toString());
    TwitterLinkLabel = MakeLink("TwitterLinkLabel", socialPage_.toString());
    EmailLinkLabel = MakeLink("EmailLinkLabel", supportMail_.path());
    SiteLabel->move(RightOf(HomePage), kRowTops[0]);
    TwitterLinkLabel->move(RightOf(TwitterLabel), kRowTops[1]);
    EmailLinkLabel->move(RightOf(EMailLabel), kRowTops[2]);
    // Everything but the links lets the pointer through to the window, so that
    // moving from a link onto a caption or the picture counts as the background.
    for (QWidget* w :
         {static_cast<QWidget*>(ImageAbout), static_cast<QWidget*>(MainNameLabel),
          static_cast<QWidget*>(VersionLabel), static_cast<QWidget*>(Bevel1),
          static_cast<QWidget*>(DeveloperLabel), static_cast<QWidget*>(DeveloperNameLabel),
          static_cast<QWidget*>(Bevel2), static_cast<QWidget*>(HomePage),
          static_cast<QWidget*>(TwitterLabel), static_cast<QWidget*>(EMailLabel)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    HomePage->setBuddy(SiteLabel);
    TwitterLabel->setBuddy(TwitterLinkLabel);
    EMailLabel->setBuddy(EmailLinkLabel);
}

QLabel* TAboutForm::MakeLink(const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setCursor(Qt::PointingHandCursor);
    l->setMouseTracking(true);
    // Reachable with Tab and opened with Enter or Space, like a button.
    l->setFocusPolicy(Qt::StrongFocus);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
    l->setPalette(pal);
    l->adjustSize();
    l->installEventFilter(this);
    return l;
}

void TAboutForm::FormCreate(int languageIndex) {
    DeveloperLabel->setText(LangText("DeveloperLng", languageIndex));
    DeveloperLabel->adjustSize();
    DeveloperNameLabel->move(RightOf(DeveloperLabel), DeveloperNameLabel->y());
    HomePage->setText(LangText("HomePageLabelLng", languageIndex));
    HomePage->adjustSize();
    SiteLabel->move(RightOf(HomePage), SiteLabel->y());
    // The other two links line up with the first one, as long as their own
    // captions leave room.
    TwitterLinkLabel->move(std::max(SiteLabel->x(), RightOf(TwitterLabel)), TwitterLinkLabel->y());
    EmailLinkLabel->move(std::max(SiteLabel->x(), RightOf(EMailLabel)), EmailLinkLabel->y());
    setWindowTitle(LangText("AboutButton", languageIndex));
}

void TAboutForm::SiteLabelClick() {
    opener_.OpenUrl(homePage_);
}
void TAboutForm::TwitterLinkLabelClick() {
    opener_.OpenUrl(socialPage_);
}
void TAboutForm::EmailLinkLabelClick() {
    opener_.OpenUrl(supportMail_);
}

void TAboutForm::Activate(QLabel* link) {
    if (link == SiteLabel)
        SiteLabelClick();
    else if (link == TwitterLinkLabel)
        TwitterLinkLabelClick();
    else if (link == EmailLinkLabel)
        EmailLinkLabelClick();
}

void TAboutForm::SetUnderline(QLabel* link, bool on) {
    QFont f = link->font();
    if (f.underline() == on) return;
    f.setUnderline(on);
    link->setFont(f);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* e) {
    auto* link = qobject_cast<QLabel*>(watched);
    if (!link || (link != SiteLabel && link != TwitterLinkLabel && link != EmailLinkLabel))
        return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseMove:
        SetUnderline(link, true);
        return true; // not on to the background, which would take it away again
    case QEvent::Leave:
        if (!link->hasFocus()) SetUnderline(link, false);
        break;
    case QEvent::FocusIn:
        SetUnderline(link, true);
        break;
    case QEvent::FocusOut:
        SetUnderline(link, false);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
            link->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
            Activate(link);
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
            Activate(link);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

void TAboutForm::mouseMoveEvent(QMouseEvent* e) {
    for (QLabel* link : {SiteLabel, TwitterLinkLabel, EmailLinkLabel})
        SetUnderline(link, false);
    QDialog::mouseMoveEvent(e);
}

void ShowAbout(QWidget* parent, int languageIndex, Desktop& opener) {
    TAboutForm form(languageIndex, opener, parent);
    form.exec();
}

} // namespace pixolt
