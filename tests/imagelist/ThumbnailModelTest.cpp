#include "imagelist/ImageListModel.h"
#include "imagelist/ThumbnailCache.h"
#include "imagelist/ThumbnailQueue.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace pixolt;
using pixolt::test::MakeTempDir;

namespace {

QImage TwoHalves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

ListRow RowFor(const QString& path) {
    ListRow r;
    r.name = QFileInfo(path).fileName();
    r.path = path;
    return r;
}

// Runs the event loop until `done` holds; false when it never did.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool AllMade(const ImageListModel& m) {
    return m.ThumbnailsUnfinished() == 0;
}

// The model with a cache of its own that it may write (the sources lie in
// the test's temporary folder, which the user's cache would never write for).
struct Fixture {
    QString sources = MakeTempDir();
    QString root = MakeTempDir() + "/thumbnails";
    ImageListModel model;
    Fixture() {
        model.SetThumbnailCache(std::make_shared<const ThumbnailCache>(root, QStringList{}));
    }
    QString Picture(const QString& name, const QImage& image) {
        const QString path = sources + "/" + name;
        EXPECT_TRUE(image.save(path, "png"));
        return path;
    }
};

} // namespace

TEST(ThumbnailModelTest, ARowsTurnAndFilterReachItsThumbnailButNotTheSharedCache) {
    Fixture f;
    const QString photo = f.Picture("halves.png", TwoHalves(400, 200));
    f.model.AppendRow(RowFor(photo), QIcon());
    EXPECT_TRUE(f.model.Thumbnail(0).isNull()) << "nothing is made before the row is on show";
    f.model.ShowingRows(0, 0);
    ASSERT_TRUE(WaitFor([&] { return !f.model.Thumbnail(0).isNull(); }));
    const QImage plain = f.model.Thumbnail(0);
    ASSERT_EQ(plain.size(), QSize(96, 48)) << "the icon view's size";
    EXPECT_EQ(plain.pixel(10, 24), qRgb(255, 0, 0));
    const QVariant icon = f.model.data(f.model.index(0, 0), Qt::DecorationRole);
    ASSERT_TRUE(icon.canConvert<QIcon>());
    EXPECT_EQ(icon.value<QIcon>().pixmap(QSize(16, 16)).size(), QSize(16, 8))
        << "a small one for the list and the table";

    // A turn through the record, as the edit commands make it.
    f.model.Ref(0).Angle = 90;
    ASSERT_TRUE(WaitFor([&] { return f.model.Thumbnail(0).size() == QSize(48, 96); }));
    const QImage turned = f.model.Thumbnail(0);
    EXPECT_EQ(turned.pixel(24, 10), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(24, 85), qRgb(0, 0, 255));

    f.model.Ref(0).Filter = 3;
    ASSERT_TRUE(WaitFor([&] { return AllMade(f.model) && f.model.Thumbnail(0) != turned; }));
    EXPECT_EQ(f.model.Thumbnail(0).size(), QSize(48, 96));

    // Offsets written back by a drawing are no edit: nothing is made again.
    int made = 0;
    QObject::connect(&f.model, &ImageListModel::thumbnailMade, [&] { ++made; });
    f.model.Ref(0).OffsetX = 17;
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitFor([&] { return AllMade(f.model); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(made, 0);

    // The shared cache holds the file's own upright picture only.
    const QImage cached(f.root + "/normal/" + ThumbnailFileName(ThumbnailUri(photo)));
    ASSERT_EQ(cached.size(), QSize(128, 64));
    EXPECT_EQ(cached.pixel(10, 32), qRgb(255, 0, 0));
    EXPECT_EQ(QDir(f.root + "/normal").entryList(QDir::Files).size(), 1);
}

TEST(ThumbnailModelTest, ARowThatGivesNoPictureKeepsItsFileTypeIcon) {
    Fixture f;
    const QString damaged = f.sources + "/damaged.jpg";
    test::WriteBytes(damaged, QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG"));
    QPixmap typeIcon(32, 32);
    typeIcon.fill(Qt::darkGreen);
    const QIcon fileType(typeIcon);
    f.model.AppendRow(RowFor(damaged), fileType);
    f.model.AppendRow(RowFor(f.sources + "/gone.png"), fileType);
    int made = 0;
    QObject::connect(&f.model, &ImageListModel::thumbnailMade, [&] { ++made; });
    f.model.ShowingRows(0, 1);
    ASSERT_TRUE(WaitFor([&] { return made == 2; }));
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(f.model.Thumbnail(row).isNull());
        const QIcon shown = f.model.data(f.model.index(row, 0), Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(shown.cacheKey(), fileType.cacheKey()) << row;
    }
    // Shown again, neither is tried again.
    f.model.ShowingRows(0, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.model.ThumbnailsUnfinished(), 0);
}

TEST(ThumbnailModelTest, OnlyTheRowsOnShowAreAskedForAndRowsScrolledAwayAreDropped) {
    ImageListModel model;
    model.SetThumbnailCache(nullptr);
    for (int i = 0; i < 10000; ++i)
        model.AppendRow(RowFor(QStringLiteral("/no/such/folder/%1.png").arg(i)), QIcon());
    std::vector<int> asked;
    QObject::connect(&model, &ImageListModel::thumbnailWanted,
                     [&](int row) { asked.push_back(row); });

    model.ShowingRows(4000, 4029);
    std::vector<int> expected;
    for (int row = 4000; row <= 4029; ++row)
        expected.push_back(row);
    EXPECT_EQ(asked, expected) << "the rows on show, first to last";

    // Scrolled on: the new rows are asked for, in their order.
    asked.clear();
    model.ShowingRows(9000, 9029);
    expected.clear();
    for (int row = 9000; row <= 9029; ++row)
        expected.push_back(row);
    EXPECT_EQ(asked, expected);
    ASSERT_TRUE(WaitFor([&] { return AllMade(model); }));
    QCoreApplication::processEvents();

    // Rows already done are not asked for again; nothing is asked when none shows.
    asked.clear();
    model.ShowingRows(9000, 9029);
    model.ShowingRows(-1, -1);
    EXPECT_TRUE(asked.empty());
}

TEST(ThumbnailModelTest, ThumbnailsFollowTheirRowsAndStayWithinTheirBound) {
    Fixture f;
    const QString photo = f.Picture("halves.png", TwoHalves(400, 200));
    const QString square = f.Picture("square.png", TwoHalves(200, 200));
    const int rows = 2000;
    for (int i = 0; i < rows; ++i)
        f.model.AppendRow(RowFor(i % 2 ? square : photo), QIcon());

    // Scrolled through from top to bottom, a screenful at a time.
    for (int first = 0; first < rows; first += 100) {
        f.model.ShowingRows(first, first + 99);
        ASSERT_TRUE(WaitFor([&] { return AllMade(f.model); }));
        QCoreApplication::processEvents();
    }
    EXPECT_LE(f.model.ThumbnailsHeld(), 100 + ImageListModel::kThumbnailsBeyondShown);
    EXPECT_GE(f.model.ThumbnailsHeld(), 1000);
    EXPECT_LE(f.model.ThumbnailBytes(), ImageListModel::kThumbnailBytes + 100 * 96 * 96 * 4);
    // The rows on show keep theirs, the first ones went.
    for (int row = 1900; row < rows; ++row)
        ASSERT_FALSE(f.model.Thumbnail(row).isNull()) << row;
    EXPECT_TRUE(f.model.Thumbnail(0).isNull());

    // Removing rows before them leaves each thumbnail with its own row.
    std::vector<int> firstHalf;
    for (int row = 0; row < 1000; ++row)
        firstHalf.push_back(row);
    f.model.RemoveRows(firstHalf);
    ASSERT_EQ(f.model.Count(), 1000);
    EXPECT_EQ(f.model.Thumbnail(999).size(), QSize(96, 96)) << "an odd row: the square";
    EXPECT_EQ(f.model.Thumbnail(998).size(), QSize(96, 48));
    f.model.RemoveAllRows();
    EXPECT_EQ(f.model.ThumbnailsHeld(), 0);
    EXPECT_EQ(f.model.ThumbnailBytes(), 0);
}

TEST(ThumbnailQueueTest, JobsNoLongerWantedAreDroppedAndNewOnesGoFirst) {
    // One worker, held in its first job until the test lets it go.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::vector<quint64> made;
    ThumbnailQueue queue(nullptr, 1, [&](const ThumbnailJob& job) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });
        made.push_back(job.row);
        ThumbnailResult r;
        r.row = job.row;
        return r;
    });
    std::vector<quint64> delivered;
    QObject::connect(&queue, &ThumbnailQueue::made,
                     [&](const ThumbnailResult& r) { delivered.push_back(r.row); });
    const auto jobs = [](quint64 from, quint64 to) {
        std::vector<ThumbnailJob> list;
        for (quint64 row = from; row <= to; ++row) {
            ThumbnailJob job;
            job.row = row;
            job.box = 96;
            list.push_back(job);
        }
        return list;
    };
    queue.SetWaiting(jobs(1, 10));
    ASSERT_TRUE(WaitFor([&] { return queue.Waiting() == 9; })) << "the worker holds the first";
    // The list scrolled on; the job being made stays out of the new list.
    queue.SetWaiting(jobs(1, 1));
    EXPECT_EQ(queue.Waiting(), 0);
    queue.SetWaiting(jobs(101, 105));
    EXPECT_EQ(queue.Waiting(), 5);
    EXPECT_EQ(queue.Unfinished(), 6);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(WaitFor([&] { return delivered.size() == 6; }));
    EXPECT_EQ(made, (std::vector<quint64>{1, 101, 102, 103, 104, 105}));
    EXPECT_EQ(delivered, made);
}
