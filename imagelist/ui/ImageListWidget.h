#pragma once

#include <QStackedWidget>

class QListView;
class QStandardItemModel;
class QTreeView;
class QItemSelectionModel;

namespace pixolt {

// The image list: one model shown in one of three views that share the
// selection: large icons in a grid (1), small icons in columns (2), or the
// table with the information columns (3).
class ImageListWidget : public QStackedWidget {
    Q_OBJECT
public:
    enum View { IconView = 1, ListView = 2, TableView = 3 };
    static constexpr int kColumns = 7;

    explicit ImageListWidget(QWidget* parent = nullptr);

    void SetView(View v);
    View CurrentView() const { return view_; }

    QStandardItemModel* Model() const { return model_; }
    QItemSelectionModel* Selection() const;
    QTreeView* Table() const { return table_; }
    QListView* Icons() const { return icons_; }

    // The first selected row in list order, or -1.
    int SelectedRow() const;
    int RowCount() const;

private:
    QStandardItemModel* model_;
    QTreeView* table_;
    QListView* icons_;
    View view_ = TableView;
};

} // namespace pixolt
