#pragma once

#include "RecordingDesktop.h"
#include "online/ui/UpdateTray.h"

#include <QApplication>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace pixolt::test {

// Answers the message boxes and remembers them, with the addresses opened.
using RecordingSink = RecordingDesktop;

class RecordingTray : public UpdateTray {
public:
    void ShowBalloon(const QString& title, const QString& text) override {
        balloons.append(title + " | " + text);
    }
    void Hide() override { ++hides; }
    QStringList balloons;
    int hides = 0;
};

// Watches for a visible top-level window of type T (a modal one runs its own
// loop, so this is how a test reaches it): calls inspect on it, then closes
// it if it is still open.
template <class T> class WhenShown {
public:
    explicit WhenShown(std::function<void(T&)> inspect = {}) : inspect_(std::move(inspect)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* t = qobject_cast<T*>(w);
                if (!t || !t->isVisible()) continue;
                ++count_;
                if (inspect_) inspect_(*t);
                if (t->isVisible()) t->close();
                return;
            }
        });
        poll_.start(10);
    }
    int Count() const { return count_; }

private:
    std::function<void(T&)> inspect_;
    QTimer poll_;
    int count_ = 0;
};

} // namespace pixolt::test
