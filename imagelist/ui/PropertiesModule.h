#pragma once

#include "imagelist/ListRow.h"

#include <QDialog>

class QTableWidget;

namespace pixolt {

// The properties of one list row: nine names and values, read-only.
class TPropertiesForm : public QDialog {
    Q_OBJECT
public:
    explicit TPropertiesForm(QWidget* parent = nullptr);

    // Fills the grid and the texts from the row, in the language given.
    void ShowRow(const ListRow& row, int languageIndex);

    QTableWidget* ValueListEditor1 = nullptr;
};

} // namespace pixolt
