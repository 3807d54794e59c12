/*
 * Stands in for the real desktop while a test runs, so that code asking the user something gets a
 * scripted answer. Construction installs the object through SetDesktop and keeps the one it
 * replaced; destruction puts that one back, so nested instances must end in reverse order. A test
 * sets the answers before running the code and reads the recorded lists afterwards.
 */
#pragma once

#include "platform/Desktop.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

namespace pixolt::test {

// Answers the desktop's questions in place of the user and remembers what
// the program showed and opened. Installed for its lifetime.
class RecordingDesktop : public Desktop {
public:
    struct Message {
        bool error;
        QString caption, text;
        bool plainText;
    };

    RecordingDesktop() : previous_(SetDesktop(this)) {}
    ~RecordingDesktop() override { SetDesktop(previous_); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    void ShowMessage(QObject*, Icon icon, const QString& caption, const QString& text,
                     bool plainText) override {
        // Recorded before the callback runs, so a handler already finds this message at the end of
        // the list.
        messages.append({icon == Icon::Error, caption, text, plainText});
        if (onMessage) onMessage(messages.constLast());
    }
    bool AskYesNo(QObject*, const QString& caption, const QString& text) override {
        questions.append({false, caption, text, true});
        return yesAnswer;
    }
    QString ChooseFile(QObject*, const FileChoice& choice) override {
        fileChoices.append(choice.title);
        return nextFile;
    }
    QString ChooseFolder(QObject*, const FolderChoice& choice) override {
        folderChoices.append(choice.title);
        return nextFolder;
    }
    // Without a callback the dialog counts as cancelled: the result is false and the font stays as
    // passed in.
    bool ChooseFont(QObject*, QFont& font) override { return fontAnswer && fontAnswer(font); }
    bool ChooseColor(QObject*, QColor& color) override { return colorAnswer && colorAnswer(color); }
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return openAnswer ? openAnswer(url) : true;
    }

    QList<Message> messages;
    QList<Message> questions; // the yes-or-no questions asked
    bool yesAnswer = false;   // the answer to each of them
    std::function<void(const Message&)> onMessage;
    QString nextFile;   // empty: cancelled
    QString nextFolder; // empty: cancelled
    QStringList fileChoices, folderChoices;
    std::function<bool(QFont&)> fontAnswer;
    std::function<bool(QColor&)> colorAnswer;
    std::vector<QUrl> opened;
    std::function<bool(const QUrl&)> openAnswer; // none: every address opens

private:
    // Declared last so that it is initialised last: the lists and callbacks above exist before
    // SetDesktop receives this object.
    Desktop* previous_;
};

} // namespace pixolt::test
