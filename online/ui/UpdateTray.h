#pragma once

#include <QPointer>
#include <QString>

class QSystemTrayIcon;

namespace pixolt {

// The notification-area icon while an update notice is open: it shows the
// "new version" balloon and goes away again when the notice closes.
class UpdateTray {
public:
    virtual ~UpdateTray() = default;
    virtual void ShowBalloon(const QString& title, const QString& text) = 0;
    virtual void Hide() = 0;
};

// Over a QSystemTrayIcon: the main window's own, or, when none is given, a
// temporary icon made for this notice. Icon and balloon show the program's
// icon. Where the desktop has no
// notification area nothing is shown; the notice alone tells the user.
class SystemTrayNotice : public UpdateTray {
public:
    explicit SystemTrayNotice(QSystemTrayIcon* icon);
    ~SystemTrayNotice() override;
    void ShowBalloon(const QString& title, const QString& text) override;
    void Hide() override;

private:
    QPointer<QSystemTrayIcon> icon_;
    QSystemTrayIcon* own_ = nullptr;
};

} // namespace pixolt
