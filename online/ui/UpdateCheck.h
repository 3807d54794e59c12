#pragma once

#include "online/HttpFetch.h"
#include "online/ServerReachable.h"

class QSystemTrayIcon;
class QWidget;

namespace pixolt {

class Desktop;
class UpdateTray;

// What an update check needs from the windows around it, read by the caller
// at the moment the check starts.
struct UpdateCheckInputs {
    QWidget* mainWindow = nullptr;       // parent of the notice and the message boxes
    int languageIndex = 0;               // the settings dialog's language list
    bool notifyInTray = false;           // "notify about a new version" (ShowCheckUpdate)
    QSystemTrayIcon* trayIcon = nullptr; // the main window's icon; none: a temporary one
    Desktop* desktop = nullptr;          // none: the current desktop
    UpdateTray* tray = nullptr;          // none: the system tray over trayIcon
    int requestTimeoutMs = kRequestTimeoutMs;
    int reachabilityTimeoutMs = kReachabilityTimeoutMs;
};

enum class UpdateCheckResult {
    NewerVersionShown, // the notice was shown and has been closed
    NoNewerVersion,    // ours is the latest (the manual check has said so)
    Unreachable,       // the web server could not be reached (reported)
    Failed,            // the request failed or the document was unusable (reported)
    Abandoned          // the server's version is not a number: nothing is said
};

// The check the user asks for from the help menu: says so when there is no
// newer version. Returns when the notice, if any, has been closed.
UpdateCheckResult CheckUpdate(const UpdateCheckInputs& inputs);

// The automatic check at start-up: silent when there is no newer version.
UpdateCheckResult CheckUpdate1(const UpdateCheckInputs& inputs);

} // namespace pixolt
