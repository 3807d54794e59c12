#include "platform/ui/WidgetDesktop.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QToolButton>

namespace pixolt {

namespace {
QWidget* Window(QObject* owner) {
    return qobject_cast<QWidget*>(owner);
}
} // namespace

void WidgetDesktop::ShowMessage(QObject* owner, Icon icon, const QString& caption,
                                const QString& text, bool plainText) {
    QMessageBox box(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::Information, caption,
                    text, QMessageBox::Ok, Window(owner));
    if (plainText) box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool WidgetDesktop::AskYesNo(QObject* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    Window(owner));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString WidgetDesktop::ChooseFile(QObject* owner, const FileChoice& choice) {
    QFileDialog dialog(Window(owner));
    dialog.setObjectName(choice.objectName);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(choice.filter);
    dialog.setWindowTitle(choice.title);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().constFirst()
               : QString();
}

QString WidgetDesktop::ChooseFolder(QObject* owner, const FolderChoice& choice) {
    QFileDialog dialog(Window(owner));
    dialog.setObjectName(choice.objectName);
    // Qt's own dialog on every platform, so that it takes the catalogue's texts.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    dialog.setWindowTitle(choice.title);
    dialog.setLabelText(QFileDialog::Reject, choice.cancelText);
    if (auto* create = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"))) {
        create->setToolTip(choice.createFolderHint);
        create->setAccessibleName(choice.createFolderHint);
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

bool WidgetDesktop::ChooseFont(QObject* owner, QFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, Window(owner));
    if (ok) font = chosen;
    return ok;
}

bool WidgetDesktop::ChooseColor(QObject* owner, QColor& color) {
    const QColor chosen = QColorDialog::getColor(color, Window(owner));
    if (chosen.isValid()) color = chosen;
    return chosen.isValid();
}

bool WidgetDesktop::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace pixolt
