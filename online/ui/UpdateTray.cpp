#include "online/ui/UpdateTray.h"

#include "dialogs/ui/Pictures.h"

#include <QSystemTrayIcon>

namespace pixolt {

SystemTrayNotice::SystemTrayNotice(QSystemTrayIcon* icon) : icon_(icon) {}

SystemTrayNotice::~SystemTrayNotice() {
    delete own_;
}

void SystemTrayNotice::ShowBalloon(const QString& title, const QString& text) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (!icon_) {
        own_ = new QSystemTrayIcon(ProgramIcon());
        own_->setToolTip(QStringLiteral("Quorna - Pixolt X"));
        icon_ = own_;
    }
    if (icon_->icon().isNull()) icon_->setIcon(ProgramIcon());
    icon_->setVisible(true);
    // The balloon carries the program's icon: whose news this is.
    if (QSystemTrayIcon::supportsMessages()) icon_->showMessage(title, text, ProgramIcon());
}

void SystemTrayNotice::Hide() {
    if (icon_) icon_->setVisible(false);
}

} // namespace pixolt
