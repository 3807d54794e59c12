#pragma once

#include <QObject>

namespace pixolt {

// Turns SIGTERM and SIGINT into a Qt signal on the user-interface thread, so
// that the program can close its main window normally (and save its state)
// when the desktop session ends or a terminal stops it.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void Terminate();

private:
    void OnReadable();
};

} // namespace pixolt
