#pragma once

#include "imagelist/ImageListModel.h"
#include "imagelist/ListRow.h"

#include <QHash>
#include <QIcon>
#include <QStackedWidget>

#include <utility>
#include <vector>

class QAbstractItemView;
class QListView;
class QTableView;
class QItemSelectionModel;
class QTimer;

namespace pixolt {

// The image list: one model (the rows with their edit records) shown in one
// of three standard item views that share the selection: large icons in a grid (1), small icons in
// columns (2), or the table with the information columns (3).
class ImageListWidget : public QStackedWidget {
    Q_OBJECT
public:
    enum View { IconView = 1, ListView = 2, TableView = 3 };
    static constexpr int kColumns = ImageListModel::kColumns;
    // The icon view's pictures: the large-icon size of today's desktops.
    static constexpr int kLargeIcon = 96;
    static constexpr int kSmallIcon = ImageListModel::kSmallThumbnail;

    explicit ImageListWidget(QWidget* parent = nullptr);

    void SetView(View v);
    View CurrentView() const { return view_; }

    ImageListModel* Model() const { return model_; }
    QItemSelectionModel* Selection() const;
    QTableView* Table() const { return table_; }
    QListView* Icons() const { return icons_; }
    // The view on show.
    QAbstractItemView* CurrentItemView() const;
    // The first and last row the view on show shows now, wholly or in part;
    // {-1, -1} when it shows none.
    std::pair<int, int> ShownRows() const;

    // The first selected row in list order, or -1.
    int SelectedRow() const;
    // Every selected row, in list order.
    std::vector<int> SelectedRows() const;
    int RowCount() const;

    // Appends a row at the end of the list.
    void AppendRow(const ListRow& row);
    // What a row shows; an empty row for a position outside the list.
    ListRow Row(int row) const;
    QString RowPath(int row) const;
    // Removes rows (positions as they are now, in any order).
    void RemoveRows(std::vector<int> rows);
    void RemoveAllRows();
    // Makes `row` the only selected row.
    void SelectOnly(int row);

    // The update bracket: while open, the views do not repaint. Brackets
    // nest; the views repaint again when the outermost one closes.
    void BeginUpdate();
    void EndUpdate();
    bool InUpdate() const { return updateDepth_ > 0; }

    void SetGridLines(bool on);
    bool GridLines() const;
    // The list's font size in points.
    void SetFontPointSize(int points);

signals:
    // A left click anywhere in the list (also on its empty area), after the
    // click has changed the selection; Enter on the list reports it too.
    void listClicked();
    // A double click anywhere in the list.
    void listDoubleClicked();
    // A right click or the context-menu key; `globalPos` is where the menu goes.
    void contextMenuWanted(QPoint globalPos);
    // Any change of the rows or the selection.
    void listChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QIcon IconFor(const ListRow& row);
    void ApplyUpdates();
    void PlaceIconGrid();
    // Tells the model which rows are on show, once the events of the moment
    // (a scroll, a resize, rows added) are all in.
    void ShownRowsMayHaveChanged();
    void TellShownRows();

    ImageListModel* model_;
    QTableView* table_;
    QListView* icons_;
    View view_ = TableView;
    int updateDepth_ = 0;
    QHash<QString, QIcon> iconCache_;
    QTimer* shownRowsTimer_;
};

} // namespace pixolt
