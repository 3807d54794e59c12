#pragma once

#include "online/HttpFetch.h"

#include <functional>

class QTimer;
class QWidget;

namespace pixolt {

class Desktop;

// What the news fetch needs, read when the timer fires.
struct NewsInputs {
    QWidget* mainWindow = nullptr; // parent of the news window and message boxes
    int languageIndex = 0;         // the settings dialog's language list
    bool newsEnabled = true;       // "show news" (CheckNews)
    Desktop* desktop = nullptr;    // none: the current desktop
    int requestTimeoutMs = kRequestTimeoutMs;
};

enum class NewsResult {
    Disabled, // news turned off: nothing asked
    Shown,    // the news window was shown and has been closed
    Inactive, // the document says there is no news
    Failed    // request failed or document unusable (reported)
};

// Fetches the news document and shows the news window modally when the
// document says the news is active.
NewsResult OpenNewsTimerTimer(const NewsInputs& inputs);

inline constexpr int kOpenNewsDelayMs = 2000;

// Creates the main window's one-shot timer "OpenNewsTimer" and starts it:
// kOpenNewsDelayMs later it reads the inputs and runs OpenNewsTimerTimer
// once; it is inactive afterwards, whatever happened.
QTimer* ArmOpenNewsTimer(QWidget* mainWindow, std::function<NewsInputs()> readInputs);

} // namespace pixolt
