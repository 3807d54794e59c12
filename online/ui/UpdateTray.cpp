#include "online/ui/UpdateTray.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

namespace pixolt {

SystemTrayNotice::SystemTrayNotice(QSystemTrayIcon* icon, QWidget* owner)
    : icon_(icon), owner_(owner) {}

SystemTrayNotice::~SystemTrayNotice() {
    delete own_;
}

void SystemTrayNotice::ShowBalloon(const QString& title, const QString& text) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (!icon_) {
        QIcon picture = owner_ ? owner_->windowIcon() : QApplication::windowIcon();
        if (picture.isNull())
            picture = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
        own_ = new QSystemTrayIcon(picture);
        own_->setToolTip(QStringLiteral("Quorna - Pixolt X"));
        icon_ = own_;
    }
    icon_->setVisible(true);
    if (QSystemTrayIcon::supportsMessages())
        icon_->showMessage(title, text, QSystemTrayIcon::Information);
}

void SystemTrayNotice::Hide() {
    if (icon_) icon_->setVisible(false);
}

} // namespace pixolt
