#include "imagelist/ui/ImageListWidget.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace pixolt {

ImageListWidget::ImageListWidget(QWidget* parent)
    : QStackedWidget(parent), model_(new ImageListModel(this)), table_(new QTableView(this)),
      icons_(new QListView(this)), shownRowsTimer_(new QTimer(this)) {
    table_->setObjectName(QStringLiteral("ImageListTable"));
    table_->setModel(model_);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSortingEnabled(false);
    table_->setWordWrap(false);
    table_->setTabKeyNavigation(false); // Tab leaves the list, as in every other control
    table_->setShowGrid(true);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->horizontalHeader()->setSectionsMovable(false);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setIconSize(QSize(kSmallIcon, kSmallIcon));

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
    for (int c = 0; c < kColumns; ++c)
        table_->setColumnWidth(c, kDesignWidths[c]);

    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(table_), static_cast<QAbstractItemView*>(icons_)}) {
        v->viewport()->installEventFilter(this);
        v->installEventFilter(this);
        v->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ImageListWidget::listChanged);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ImageListWidget::listChanged);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ImageListWidget::listChanged);

    shownRowsTimer_->setSingleShot(true);
    connect(shownRowsTimer_, &QTimer::timeout, this, &ImageListWidget::TellShownRows);
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(table_), static_cast<QAbstractItemView*>(icons_)}) {
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &ImageListWidget::ShownRowsMayHaveChanged);
        connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                &ImageListWidget::ShownRowsMayHaveChanged);
    }
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, &ImageListWidget::ShownRowsMayHaveChanged);
    connect(model_, &QAbstractItemModel::modelReset, this,
            &ImageListWidget::ShownRowsMayHaveChanged);
    connect(model_, &QAbstractItemModel::layoutChanged, this,
            &ImageListWidget::ShownRowsMayHaveChanged);

    addWidget(table_);
    addWidget(icons_);
    SetFontPointSize(8);
    SetView(TableView);
}

QItemSelectionModel* ImageListWidget::Selection() const {
    return table_->selectionModel();
}

QAbstractItemView* ImageListWidget::CurrentItemView() const {
    return view_ == TableView ? static_cast<QAbstractItemView*>(table_) : icons_;
}

void ImageListWidget::SetView(View v) {
    view_ = v;
    switch (v) {
    case IconView:
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setWrapping(true);
        icons_->setIconSize(QSize(kLargeIcon, kLargeIcon));
        PlaceIconGrid();
        icons_->setWordWrap(true);
        setCurrentWidget(icons_);
        break;
    case ListView:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::TopToBottom);
        icons_->setWrapping(true);
        icons_->setIconSize(QSize(kSmallIcon, kSmallIcon));
        icons_->setGridSize(QSize());
        icons_->setWordWrap(false);
        setCurrentWidget(icons_);
        break;
    case TableView:
        setCurrentWidget(table_);
        break;
    }
    setFocusProxy(currentWidget());
    ShownRowsMayHaveChanged();
}

void ImageListWidget::PlaceIconGrid() {
    // Room for the picture and two lines of its caption under it.
    const QFontMetrics metrics(icons_->font());
    icons_->setGridSize(QSize(kLargeIcon + 28, kLargeIcon + 2 * metrics.lineSpacing() + 14));
}

std::pair<int, int> ImageListWidget::ShownRows() const {
    const int n = model_->rowCount();
    QAbstractItemView* view = CurrentItemView();
    const QRect area = view->viewport()->rect();
    if (n == 0 || !view->isVisible() || area.isEmpty()) return {-1, -1};
    if (view == table_) {
        const int first = table_->rowAt(area.top());
        if (first < 0) return {-1, -1};
        const int last = table_->rowAt(area.bottom());
        return {first, last < 0 ? n - 1 : last};
    }
    // Rows lie in order along the view's flow: line after line downwards for
    // wrapped left-to-right lines, column after column to the right for
    // wrapped top-to-bottom ones. Two binary searches find the ends.
    const bool downwards = (icons_->flow() == QListView::LeftToRight) == icons_->isWrapping();
    const auto rect = [&](int row) { return view->visualRect(model_->index(row, 0)); };
    const auto beforeArea = [&](int row) {
        const QRect r = rect(row);
        return downwards ? r.bottom() < area.top() : r.right() < area.left();
    };
    const auto afterArea = [&](int row) {
        const QRect r = rect(row);
        return downwards ? r.top() > area.bottom() : r.left() > area.right();
    };
    const auto firstWhere = [n](const auto& holds) {
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (holds(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const int first = firstWhere([&](int row) { return !beforeArea(row); });
    const int end = firstWhere(afterArea);
    if (first >= end) return {-1, -1};
    return {first, end - 1};
}

void ImageListWidget::ShownRowsMayHaveChanged() {
    // While rows pour in from a folder, every look at the rows on show lays
    // the icon view out anew: twenty times a second is enough then.
    if (InUpdate()) {
        if (!shownRowsTimer_->isActive()) shownRowsTimer_->start(50);
    } else {
        shownRowsTimer_->start(0);
    }
}

void ImageListWidget::TellShownRows() {
    model_->SetThumbnailBox(kLargeIcon, devicePixelRatioF());
    const auto [first, last] = ShownRows();
    model_->ShowingRows(first, last);
}

int ImageListWidget::SelectedRow() const {
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

std::vector<int> ImageListWidget::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : Selection()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ImageListWidget::RowCount() const {
    return model_->rowCount();
}

QIcon ImageListWidget::IconFor(const ListRow& row) {
    const QString key = row.iconName + QLatin1Char('|') + row.genericIconName;
    auto it = iconCache_.constFind(key);
    if (it != iconCache_.constEnd()) return *it;
    QIcon icon = QIcon::fromTheme(row.iconName);
    if (icon.isNull()) icon = QIcon::fromTheme(row.genericIconName);
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("image-x-generic"));
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_FileIcon);
    iconCache_.insert(key, icon);
    return icon;
}

void ImageListWidget::AppendRow(const ListRow& row) {
    model_->AppendRow(row, IconFor(row));
}

ListRow ImageListWidget::Row(int row) const {
    return model_->Row(row);
}

QString ImageListWidget::RowPath(int row) const {
    return model_->RowPath(row);
}

void ImageListWidget::RemoveRows(std::vector<int> rows) {
    model_->RemoveRows(std::move(rows));
}

void ImageListWidget::RemoveAllRows() {
    model_->RemoveAllRows();
}

void ImageListWidget::SelectOnly(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        Selection()->clearSelection();
        return;
    }
    const QModelIndex i = model_->index(row, 0);
    Selection()->setCurrentIndex(i,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ImageListWidget::BeginUpdate() {
    if (updateDepth_++ == 0) ApplyUpdates();
}

void ImageListWidget::EndUpdate() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) ApplyUpdates();
}

void ImageListWidget::ApplyUpdates() {
    const bool on = updateDepth_ == 0;
    table_->setUpdatesEnabled(on);
    icons_->setUpdatesEnabled(on);
    if (on) {
        table_->viewport()->update();
        icons_->viewport()->update();
        ShownRowsMayHaveChanged();
    }
}

void ImageListWidget::SetGridLines(bool on) {
    table_->setShowGrid(on);
}
bool ImageListWidget::GridLines() const {
    return table_->showGrid();
}

void ImageListWidget::SetFontPointSize(int points) {
    QFont f = font();
    f.setPointSize(points);
    table_->setFont(f);
    icons_->setFont(f);
    table_->horizontalHeader()->setFont(f);
    const int rowHeight = std::max(QFontMetrics(f).height(), 16) + 4;
    table_->verticalHeader()->setDefaultSectionSize(rowHeight);
    if (view_ == IconView) PlaceIconGrid();
    ShownRowsMayHaveChanged();
}

bool ImageListWidget::eventFilter(QObject* watched, QEvent* e) {
    const bool onViewport = watched == table_->viewport() || watched == icons_->viewport();
    const bool onView = watched == table_ || watched == icons_;
    if (onViewport) {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::Hide)
            ShownRowsMayHaveChanged();
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            // The view settles the selection on release; report afterwards.
            QTimer::singleShot(0, this, &ImageListWidget::listClicked);
        } else if (e->type() == QEvent::MouseButtonDblClick &&
                   static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            QTimer::singleShot(0, this, &ImageListWidget::listDoubleClicked);
        } else if (e->type() == QEvent::ContextMenu) {
            emit contextMenuWanted(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
    } else if (onView) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit listClicked();
                return true;
            }
        } else if (e->type() == QEvent::ContextMenu) {
            // The context-menu key: the menu opens at the current row.
            auto* view = static_cast<QAbstractItemView*>(watched);
            QPoint at = view->visualRect(view->currentIndex()).center();
            if (!view->viewport()->rect().contains(at)) at = QPoint(8, 8);
            emit contextMenuWanted(view->viewport()->mapToGlobal(at));
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, e);
}

} // namespace pixolt
