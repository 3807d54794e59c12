#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace pixolt {

// Where the online services send their message boxes, so that tests can
// answer them. Texts are always shown as plain text: some of them carry what
// a server sent.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Error(const QString& caption, const QString& text) = 0;
    virtual void Info(const QString& caption, const QString& text) = 0;
};

// Modal message boxes over a parent window.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent) : parent_(parent) {}
    void Error(const QString& caption, const QString& text) override;
    void Info(const QString& caption, const QString& text) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace pixolt
