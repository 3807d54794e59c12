#pragma once

#include "imagelist/ListRow.h"
#include "imageops/RowSettings.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QStandardItemModel>

#include <memory>
#include <vector>

namespace pixolt {

class ThumbnailCache;
class ThumbnailQueue;
struct ThumbnailResult;

// The image list's rows, each with its edit record (RowSettings), in row
// order. The record comes into being with its row, in the default state, and
// goes with it, however the row is inserted or removed; nobody else keeps a
// record table in step with the list. The views show the model as it is.
//
// A row's icon is its thumbnail once made (its picture through its own
// edits), the file-type icon until then and for a file that gives no
// picture. Thumbnails are made on worker threads for the rows the view says
// are on show, and only for those; the model keeps the thumbnails of the rows
// on show and of at most kThumbnailsBeyondShown more (the ones shown last),
// in at most kThumbnailBytes in all beyond those on show.
class ImageListModel : public QStandardItemModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;
    static constexpr int kThumbnailsBeyondShown = 1500;
    static constexpr qint64 kThumbnailBytes = qint64(80) << 20;
    // The small thumbnail of the list and table views, beside the large one.
    static constexpr int kSmallThumbnail = 16;

    explicit ImageListModel(QObject* parent = nullptr);
    ~ImageListModel() override;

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
    // to a scratch record that no row reads. The row's thumbnail follows the
    // edits once the window's thread is back in its event loop.
    RowSettings& Ref(int row);

    // The thumbnail in place of the stored icon.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The rows on show, first to last (first -1: none). Their missing or
    // outdated thumbnails are made, in row order, before anything else; rows
    // no longer on show are dropped from the work.
    void ShowingRows(int first, int last);
    int ShownFirst() const { return shownFirst_; }
    int ShownLast() const { return shownLast_; }
    // The square the large thumbnails are fitted into, in the view's units,
    // and the screen's pixels per unit.
    void SetThumbnailBox(int units, qreal pixelRatio = 1.0);
    int ThumbnailBox() const { return boxUnits_; }
    // The shared cache the thumbnails go through; null: none.
    void SetThumbnailCache(std::shared_ptr<const ThumbnailCache> cache);

    // A row's large thumbnail; null while there is none.
    QImage Thumbnail(int row) const;
    int ThumbnailsHeld() const { return int(thumbs_.size()); }
    qint64 ThumbnailBytes() const { return thumbBytes_; }
    // Thumbnails asked for and not yet made.
    int ThumbnailsUnfinished() const;

signals:
    // A thumbnail of the row was asked of the workers.
    void thumbnailWanted(int row);
    // The row's thumbnail came back (or the row turned out to give none).
    void thumbnailMade(int row);

private:
    struct Thumb {
        QIcon icon; // null when the file gave no picture
        RowSettings edits;
        int box = 0;
        qint64 bytes = 0;
        quint64 used = 0;
    };
    int RowOfId(quint64 id) const;
    bool Fresh(const Thumb& t, int row) const;
    void WantShown();
    void Made(const ThumbnailResult& r);
    void KeepWithinBudget();

    RowSettingsTable records_;
    RowSettings scratch_;

    // Each row's own number, in row order: a thumbnail made for a row finds
    // it again after rows before it went.
    std::vector<quint64> ids_;
    quint64 nextId_ = 1;
    QHash<quint64, Thumb> thumbs_;
    qint64 thumbBytes_ = 0;
    quint64 tick_ = 0;
    int shownFirst_ = -1;
    int shownLast_ = -1;
    int boxUnits_ = 96;
    qreal pixelRatio_ = 1.0;
    bool editsCheckDue_ = false;
    std::shared_ptr<const ThumbnailCache> cache_;
    ThumbnailQueue* queue_;
};

} // namespace pixolt
