#include "imagelist/ImageListModel.h"

#include "imagelist/ThumbnailCache.h"
#include "imagelist/ThumbnailQueue.h"

#include <QPixmap>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pixolt {

ImageListModel::ImageListModel(QObject* parent)
    : QStandardItemModel(0, kColumns, parent),
      cache_(std::make_shared<const ThumbnailCache>(ThumbnailCache::ForUser())),
      queue_(new ThumbnailQueue(this)) {
    // Connected first, so the records are in place before any view or
    // handler hears of the change.
    connect(this, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& under, int first, int last) {
                if (under.isValid()) return;
                if (first == records_.Count())
                    records_.SizeRowSettings(rowCount()); // added at the end
                else
                    records_.InsertRowSettings(first, last - first + 1);
                std::vector<quint64> ids;
                for (int row = first; row <= last; ++row)
                    ids.push_back(nextId_++);
                ids_.insert(ids_.begin() + std::min<qsizetype>(first, qsizetype(ids_.size())),
                            ids.begin(), ids.end());
            });
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& under, int first, int last) {
                if (under.isValid()) return;
                for (int row = first; row <= last && row < int(ids_.size()); ++row) {
                    const auto it = thumbs_.constFind(ids_[size_t(row)]);
                    if (it == thumbs_.constEnd()) continue;
                    thumbBytes_ -= it->bytes;
                    thumbs_.erase(it);
                }
            });
    connect(this, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& under, int first, int last) {
                if (under.isValid()) return;
                for (int row = last; row >= first; --row)
                    records_.RemoveRowSettings(row);
                const int end = std::min(last + 1, int(ids_.size()));
                if (first < end) ids_.erase(ids_.begin() + first, ids_.begin() + end);
            });
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        records_.Clear();
        records_.SizeRowSettings(rowCount());
        thumbs_.clear();
        thumbBytes_ = 0;
        ids_.clear();
        for (int row = 0; row < rowCount(); ++row)
            ids_.push_back(nextId_++);
    });
    connect(queue_, &ThumbnailQueue::made, this, &ImageListModel::Made);
}

ImageListModel::~ImageListModel() = default;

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
    // The caller edits the record after this returns; the thumbnails look
    // at it once the edit is done.
    if (!editsCheckDue_) {
        editsCheckDue_ = true;
        QTimer::singleShot(0, this, [this] {
            editsCheckDue_ = false;
            WantShown();
        });
    }
    return records_.Ref(row);
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DecorationRole && index.column() == 0 && !index.parent().isValid() &&
        index.row() < int(ids_.size())) {
        const auto it = thumbs_.constFind(ids_[size_t(index.row())]);
        if (it != thumbs_.constEnd() && !it->icon.isNull()) return it->icon;
    }
    return QStandardItemModel::data(index, role);
}

int ImageListModel::RowOfId(quint64 id) const {
    // Rows added at the end, the usual way, keep the ids in order; rows put
    // in between do not, and are looked for one by one.
    const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (it != ids_.end() && *it == id) return int(it - ids_.begin());
    const auto any = std::find(ids_.begin(), ids_.end(), id);
    return any != ids_.end() ? int(any - ids_.begin()) : -1;
}

bool ImageListModel::Fresh(const Thumb& t, int row) const {
    const int box = int(std::lround(boxUnits_ * pixelRatio_));
    return t.box == box && t.edits == ThumbnailEdits(records_.At(row));
}

void ImageListModel::ShowingRows(int first, int last) {
    if (first < 0 || last < first || rowCount() == 0) {
        shownFirst_ = shownLast_ = -1;
    } else {
        shownFirst_ = std::min(first, rowCount() - 1);
        shownLast_ = std::min(last, rowCount() - 1);
    }
    WantShown();
}

void ImageListModel::WantShown() {
    ++tick_;
    std::vector<ThumbnailJob> jobs;
    const int box = int(std::lround(boxUnits_ * pixelRatio_));
    if (shownFirst_ >= 0) {
        const int last = std::min(shownLast_, int(ids_.size()) - 1);
        for (int row = shownFirst_; row <= last; ++row) {
            const quint64 id = ids_[size_t(row)];
            const auto it = thumbs_.find(id);
            if (it != thumbs_.end()) {
                it->used = tick_;
                if (Fresh(*it, row)) continue;
            }
            ThumbnailJob job;
            job.row = id;
            job.path = RowPath(row);
            job.edits = ThumbnailEdits(records_.At(row));
            job.box = box;
            job.cache = cache_;
            jobs.push_back(std::move(job));
            emit thumbnailWanted(row);
        }
    }
    queue_->SetWaiting(std::move(jobs));
}

void ImageListModel::SetThumbnailBox(int units, qreal pixelRatio) {
    if (units == boxUnits_ && pixelRatio == pixelRatio_) return;
    boxUnits_ = std::max(1, units);
    pixelRatio_ = pixelRatio > 0 ? pixelRatio : 1.0;
    WantShown();
}

void ImageListModel::SetThumbnailCache(std::shared_ptr<const ThumbnailCache> cache) {
    cache_ = std::move(cache);
}

QImage ImageListModel::Thumbnail(int row) const {
    if (row < 0 || row >= int(ids_.size())) return {};
    const auto it = thumbs_.constFind(ids_[size_t(row)]);
    if (it == thumbs_.constEnd() || it->icon.isNull()) return {};
    QSize largest;
    for (const QSize& s : it->icon.availableSizes())
        if (s.width() * s.height() > largest.width() * largest.height()) largest = s;
    return it->icon.pixmap(largest).toImage();
}

int ImageListModel::ThumbnailsUnfinished() const {
    return queue_->Unfinished();
}

void ImageListModel::Made(const ThumbnailResult& r) {
    const int row = RowOfId(r.row);
    if (row < 0) return; // the row has gone meanwhile
    Thumb t;
    t.edits = r.edits;
    t.box = r.box;
    t.used = tick_;
    if (!r.image.isNull()) {
        // The large picture for the icon view, and a small one made once for
        // the list and table views, each at the screen's pixel ratio.
        QPixmap large = QPixmap::fromImage(r.image);
        large.setDevicePixelRatio(pixelRatio_);
        const int small = int(std::lround(kSmallThumbnail * pixelRatio_));
        QPixmap little = QPixmap::fromImage(
            r.image.scaled(small, small, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        little.setDevicePixelRatio(pixelRatio_);
        t.icon.addPixmap(large);
        t.icon.addPixmap(little);
        t.bytes = r.image.sizeInBytes() + qint64(little.width()) * little.height() * 4;
    }
    auto it = thumbs_.find(r.row);
    if (it != thumbs_.end()) {
        thumbBytes_ -= it->bytes;
        // An outdated picture stays up until its successor comes; a row that
        // gives no picture keeps what it showed.
        if (t.icon.isNull()) t.icon = it->icon;
        *it = std::move(t);
    } else {
        it = thumbs_.insert(r.row, std::move(t));
    }
    thumbBytes_ += it->bytes;
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {Qt::DecorationRole});
    emit thumbnailMade(row);
    // Made for edits or a size that changed since: the row asks again.
    if (!Fresh(*it, row) && row >= shownFirst_ && row <= shownLast_) WantShown();
    KeepWithinBudget();
}

void ImageListModel::KeepWithinBudget() {
    const int shown = shownFirst_ < 0 ? 0 : shownLast_ - shownFirst_ + 1;
    qint64 shownBytes = 0;
    QSet<quint64> onShow;
    const auto over = [&] {
        return thumbs_.size() > shown + kThumbnailsBeyondShown ||
               thumbBytes_ - shownBytes > kThumbnailBytes;
    };
    if (!over()) return;
    if (shownFirst_ >= 0)
        for (int row = shownFirst_; row <= shownLast_ && row < int(ids_.size()); ++row) {
            const auto it = thumbs_.constFind(ids_[size_t(row)]);
            if (it == thumbs_.constEnd()) continue;
            onShow.insert(it.key());
            shownBytes += it->bytes;
        }
    // The ones shown longest ago go first, a tenth of the kept ones at a
    // time, so that this sort runs once in many thumbnails.
    std::vector<std::pair<quint64, quint64>> byUse; // used, id
    byUse.reserve(size_t(thumbs_.size()));
    for (auto it = thumbs_.cbegin(); it != thumbs_.cend(); ++it)
        if (!onShow.contains(it.key())) byUse.emplace_back(it->used, it.key());
    std::sort(byUse.begin(), byUse.end());
    const size_t slack = kThumbnailsBeyondShown / 10;
    const qint64 byteSlack = kThumbnailBytes / 10;
    for (const auto& [used, id] : byUse) {
        const bool wellWithin = thumbs_.size() + slack <= size_t(shown + kThumbnailsBeyondShown) &&
                                thumbBytes_ - shownBytes + byteSlack <= kThumbnailBytes;
        if (wellWithin) break;
        const auto it = thumbs_.find(id);
        thumbBytes_ -= it->bytes;
        thumbs_.erase(it);
    }
}

} // namespace pixolt
