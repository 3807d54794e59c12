#include "imagelist/ImageListModel.h"

#include <algorithm>
#include <functional>

namespace pixolt {

ImageListModel::ImageListModel(QObject* parent) : QStandardItemModel(0, kColumns, parent) {
    // Connected first, so the records are in place before any view or
    // handler hears of the change.
    connect(this, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& under, int first, int last) {
                if (under.isValid()) return;
                if (first == records_.Count())
                    records_.SizeRowSettings(rowCount()); // added at the end
                else
                    records_.InsertRowSettings(first, last - first + 1);
            });
    connect(this, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& under, int first, int last) {
                if (under.isValid()) return;
                for (int row = last; row >= first; --row)
                    records_.RemoveRowSettings(row);
            });
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        records_.Clear();
        records_.SizeRowSettings(rowCount());
    });
}

void ImageListModel::AppendRow(const ListRow& row, const QIcon& icon) {
    QList<QStandardItem*> items;
    items.reserve(kColumns);
    auto* first = new QStandardItem(icon, row.name);
    first->setToolTip(row.path);
    items << first;
    for (const QString& text : row.Columns())
        items << new QStandardItem(text);
    appendRow(items);
}

ListRow ImageListModel::Row(int row) const {
    ListRow r;
    if (row < 0 || row >= rowCount()) return r;
    const auto text = [this, row](int c) { return item(row, c)->text(); };
    r.name = text(0);
    r.sizeText = text(1);
    r.path = text(2);
    r.dimensions = text(3);
    r.typeText = text(4);
    r.timeText = text(5);
    r.attrText = text(6);
    return r;
}

QString ImageListModel::RowPath(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return item(row, 2)->text();
}

void ImageListModel::RemoveRows(std::vector<int> rows) {
    // From the last position to the first, so that each removal leaves the
    // positions still to be removed where they were.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows)
        if (r >= 0 && r < rowCount()) removeRow(r);
}

void ImageListModel::RemoveAllRows() {
    removeRows(0, rowCount());
}

RowSettings ImageListModel::At(int row) const {
    return records_.At(row);
}

RowSettings& ImageListModel::Ref(int row) {
    if (row < 0 || row >= records_.Count()) {
        scratch_ = {};
        return scratch_;
    }
    return records_.Ref(row);
}

} // namespace pixolt
