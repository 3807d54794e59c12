#include "lang/ui/Retexting.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

namespace pixolt {

QString WithoutAccelerators(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') out += u'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

QString AccessibleFromCaption(const QString& caption) {
    QString s = WithoutAccelerators(caption).trimmed();
    while (s.endsWith(u':'))
        s.chop(1);
    return s.trimmed();
}

void SetLabel(QLabel* label, const QString& text) {
    label->setText(WithoutAccelerators(text));
    label->adjustSize();
}

void SetButton(QAbstractButton* button, const QString& text) {
    button->setText(text);
    button->adjustSize();
}

void SetPictureHint(QWidget* w, const QString& hint) {
    w->setToolTip(hint);
    w->setStatusTip(hint);
    w->setAccessibleName(hint);
}

void SetItems(QComboBox* list, std::initializer_list<std::pair<int, QString>> items) {
    const int selected = list->currentIndex();
    for (const auto& [index, text] : items)
        if (index < list->count()) list->setItemText(index, text);
    list->setCurrentIndex(selected);
}

} // namespace pixolt
