#include "imagelist/ui/ImageListWidget.h"

#include <QHeaderView>
#include <QListView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace pixolt {

ImageListWidget::ImageListWidget(QWidget* parent)
    : QStackedWidget(parent), model_(new QStandardItemModel(0, kColumns, this)),
      table_(new QTreeView(this)), icons_(new QListView(this)) {
    table_->setObjectName(QStringLiteral("ImageListTable"));
    table_->setModel(model_);
    table_->setRootIsDecorated(false);
    table_->setItemsExpandable(false);
    table_->setUniformRowHeights(true);
    table_->setAllColumnsShowFocus(true);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(false);
    table_->header()->setStretchLastSection(false);
    table_->header()->setSectionsMovable(false);

    icons_->setObjectName(QStringLiteral("ImageListIcons"));
    icons_->setModel(model_);
    icons_->setSelectionModel(table_->selectionModel());
    icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setUniformItemSizes(true);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);

    model_->setHorizontalHeaderLabels({QStringLiteral("Имя файла"), QStringLiteral("Размер файла"),
                                       QStringLiteral("Путь"), QStringLiteral("Размер изображения"),
                                       QStringLiteral("Тип файла"), QStringLiteral("Дата создания"),
                                       QStringLiteral("Атрибуты")});
    static constexpr int kDesignWidths[kColumns] = {213, 100, 150, 150, 100, 130, 90};
    for (int c = 0; c < kColumns; ++c) table_->setColumnWidth(c, kDesignWidths[c]);

    addWidget(table_);
    addWidget(icons_);
    SetView(TableView);
}

QItemSelectionModel* ImageListWidget::Selection() const { return table_->selectionModel(); }

void ImageListWidget::SetView(View v) {
    view_ = v;
    switch (v) {
    case IconView:
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setWrapping(true);
        icons_->setIconSize(QSize(32, 32));
        icons_->setGridSize(QSize(96, 72));
        icons_->setWordWrap(true);
        setCurrentWidget(icons_);
        break;
    case ListView:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::TopToBottom);
        icons_->setWrapping(true);
        icons_->setIconSize(QSize(16, 16));
        icons_->setGridSize(QSize());
        icons_->setWordWrap(false);
        setCurrentWidget(icons_);
        break;
    case TableView:
        setCurrentWidget(table_);
        break;
    }
}

int ImageListWidget::SelectedRow() const {
    const QModelIndexList rows = Selection()->selectedRows();
    int first = -1;
    for (const QModelIndex& i : rows)
        if (first < 0 || i.row() < first) first = i.row();
    return first;
}

int ImageListWidget::RowCount() const { return model_->rowCount(); }

} // namespace pixolt
