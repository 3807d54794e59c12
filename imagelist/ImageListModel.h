#pragma once

#include "imagelist/ListRow.h"
#include "imageops/RowSettings.h"

#include <QIcon>
#include <QStandardItemModel>

#include <vector>

namespace pixolt {

// The image list's rows, each with its edit record (RowSettings), in row
// order. The record comes into being with its row, in the default state, and
// goes with it, however the row is inserted or removed; nobody else keeps a
// record table in step with the list. The views show the model as it is.
class ImageListModel : public QStandardItemModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;

    explicit ImageListModel(QObject* parent = nullptr);

    // Appends a row at the end of the list, with a new record.
    void AppendRow(const ListRow& row, const QIcon& icon);
    // What a row shows; an empty row for a position outside the list.
    ListRow Row(int row) const;
    QString RowPath(int row) const;
    // Removes rows with their records (positions as they are now, in any order).
    void RemoveRows(std::vector<int> rows);
    void RemoveAllRows();

    int Count() const { return rowCount(); }
    // The record of a row; a position outside the list reads as a new record.
    RowSettings At(int row) const;
    // The record of a row to edit; edits to a position outside the list go
    // to a scratch record that no row reads.
    RowSettings& Ref(int row);

private:
    RowSettingsTable records_;
    RowSettings scratch_;
};

} // namespace pixolt
