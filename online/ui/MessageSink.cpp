/*
 * Shows each message in a modal box and returns once the user has closed it; errors and
 * information differ only in their icon.
 */
#include "online/ui/MessageSink.h"

#include <QMessageBox>

namespace pixolt {

namespace {
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // QMessageBox would by default detect markup in the text and render it.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
} // namespace

void MessageBoxSink::Error(const QString& caption, const QString& text) {
    ShowBox(parent_, QMessageBox::Critical, caption, text);
}

void MessageBoxSink::Info(const QString& caption, const QString& text) {
    ShowBox(parent_, QMessageBox::Information, caption, text);
}

} // namespace pixolt
