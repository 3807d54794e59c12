#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

class QObject;

namespace pixolt {

// Everything the program asks of the desktop: message boxes, the choosers
// and handing an address to the browser or mail program. The windows ask
// through this interface only, so that a test answers in place of the user
// and no browser starts during a test run. `owner` is the window the
// question belongs to (it stays in front of it); null means no window.
class Desktop {
public:
    virtual ~Desktop() = default;

    enum class Icon { Error, Information };
    // A modal message. Plain text shows the text as it is; otherwise a text
    // that looks like markup is shown as markup.
    virtual void ShowMessage(QObject* owner, Icon icon, const QString& caption, const QString& text,
                             bool plainText) = 0;
    // A question with the answers Yes and No; true for Yes.
    virtual bool AskYesNo(QObject* owner, const QString& caption, const QString& text) = 0;

    // One existing file; empty when cancelled.
    struct FileChoice {
        QString objectName;
        QString title;
        QString filter; // in the file dialog's filter syntax
    };
    virtual QString ChooseFile(QObject* owner, const FileChoice& choice) = 0;

    // One folder, starting on the desktop, with a create-folder button;
    // empty when cancelled.
    struct FolderChoice {
        QString objectName;
        QString title;
        QString cancelText;
        QString createFolderHint;
    };
    virtual QString ChooseFolder(QObject* owner, const FolderChoice& choice) = 0;

    // Font and colour: true (and the value changed) when the user chose one.
    virtual bool ChooseFont(QObject* owner, QFont& font) = 0;
    virtual bool ChooseColor(QObject* owner, QColor& color) = 0;

    // Hands any address to the desktop (web page, mailto:, local file);
    // false when the desktop refused it. Callers decide which addresses
    // may leave at all.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The desktop the program talks to. Until one is installed, addresses go to
// the system's opener and every question is answered "cancelled".
Desktop& CurrentDesktop();

// Installs a desktop (null: the default) and returns the one before.
Desktop* SetDesktop(Desktop* desktop);

// Installs a desktop for the time of a scope.
class ScopedDesktop {
public:
    explicit ScopedDesktop(Desktop& desktop) : previous_(SetDesktop(&desktop)) {}
    ~ScopedDesktop() { SetDesktop(previous_); }
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

private:
    Desktop* previous_;
};

} // namespace pixolt
