#pragma once

#include "dialogs/HelpLinks.h"

#include <QDialog>
#include <QUrl>

class QFrame;
class QLabel;

namespace pixolt {

// The about window: the program's name and version, its developer, and
// links to the home page, the social page and the support mail address.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // Builds the window with its texts in the language; the links are opened
    // through the opener.
    explicit TAboutForm(int languageIndex, Desktop& opener = CurrentDesktop(),
                        QWidget* parent = nullptr);

    static constexpr int kClientWidth = 370;
    static constexpr int kClientHeight = 216;

    void SiteLabelClick();
    void TwitterLinkLabelClick();
    void EmailLinkLabelClick();

    QLabel* ImageAbout = nullptr;
    QLabel* MainNameLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* DeveloperLabel = nullptr;
    QLabel* DeveloperNameLabel = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* HomePage = nullptr;
    QLabel* SiteLabel = nullptr;
    QLabel* TwitterLabel = nullptr;
    QLabel* TwitterLinkLabel = nullptr;
    QLabel* EMailLabel = nullptr;
    QLabel* EmailLinkLabel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The pointer over the window's background: no link is underlined.
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void BuildControls();
    void FormCreate(int languageIndex);
    QLabel* MakeLink(const char* name, const QString& text);
    void Activate(QLabel* link);
    static void SetUnderline(QLabel* link, bool on);

    Desktop& opener_;
    QUrl homePage_;
    QUrl socialPage_;
    QUrl supportMail_;
};

// The Help menu's "About" command: shows the window modally and discards it.
void ShowAbout(QWidget* parent, int languageIndex, Desktop& opener = CurrentDesktop());

} // namespace pixolt
