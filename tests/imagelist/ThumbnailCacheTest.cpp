#include "imagelist/ThumbnailCache.h"
#include "imagelist/Thumbnail.h"

#include "OrientedFixtures.h"
#include "TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pixolt;
using pixolt::test::MakeTempDir;

namespace {

// A picture whose left half is red and right half blue, so that where its
// halves went shows what was done to it.
QImage TwoHalves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

QString SavedPicture(const QString& folder, const QString& name, const QImage& image) {
    const QString path = folder + "/" + name;
    EXPECT_TRUE(image.save(path, "png")) << path.toStdString();
    return path;
}

void SetModified(const QString& path, qint64 secs) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::fromSecsSinceEpoch(secs), QFileDevice::FileModificationTime));
}

unsigned Mode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

SourceStamp StampOf(const QString& path) {
    const auto stamp = ReadSourceStamp(path);
    EXPECT_TRUE(stamp.has_value()) << path.toStdString();
    return stamp.value_or(SourceStamp{});
}

// A thumbnail as another program writes it: a plain picture with the
// standard's two required fields (and whatever else it is given).
void WriteForeignThumbnail(const QString& file, const QImage& picture, const QByteArray& uri,
                           qint64 mtime, const QString& sizeField = {}) {
    QDir().mkpath(QFileInfo(file).path());
    QImage image = picture;
    image.setText("Thumb::URI", QString::fromLatin1(uri));
    image.setText("Thumb::MTime", QString::number(mtime));
    if (!sizeField.isEmpty()) image.setText("Thumb::Size", sizeField);
    ASSERT_TRUE(image.save(file, "png"));
}

struct Fixture {
    QString sources = MakeTempDir();
    QString root = MakeTempDir() + "/cache/thumbnails";
    // Everything here lies in the test's temporary folder: no folder is
    // taken for a temporary one, so the cache is written.
    ThumbnailCache cache{root, {}};
};

} // namespace

TEST(ThumbnailCacheTest, NamesFollowTheStandardsExample) {
    // The standard's own example: ~/photos/me.png of the user jens.
    const QByteArray uri = ThumbnailUri("/home/jens/photos/me.png");
    EXPECT_EQ(uri, "file:///home/jens/photos/me.png");
    EXPECT_EQ(ThumbnailFileName(uri), "c6ee772d9e49320e97ec29a7eb5b1697.png");
    const ThumbnailCache cache("/home/jens/.cache/thumbnails", {});
    EXPECT_EQ(cache.PathFor(ThumbnailSize::Normal, uri),
              "/home/jens/.cache/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(cache.PathFor(ThumbnailSize::Large, uri),
              "/home/jens/.cache/thumbnails/large/c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(cache.FailPathFor(uri), "/home/jens/.cache/thumbnails/fail/pixoltx-" PIXOLT_VERSION
                                      "/c6ee772d9e49320e97ec29a7eb5b1697.png");

    // The URI is the absolute path, cleaned and percent-encoded.
    const struct {
        const char* path;
        const char* uri;
    } cases[] = {{"/home/jens/my photos/me.png", "file:///home/jens/my%20photos/me.png"},
                 {"/home/jens/фото/я.png", "file:///home/jens/%D1%84%D0%BE%D1%82%D0%BE/%D1%8F.png"},
                 {"/home/jens/a#1%.png", "file:///home/jens/a%231%25.png"},
                 {"/home/jens/./photos/../me.png", "file:///home/jens/me.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailUri(QString::fromUtf8(c.path)), c.uri) << c.path;

    EXPECT_EQ(CacheSizeFor(96), ThumbnailSize::Normal);
    EXPECT_EQ(CacheSizeFor(128), ThumbnailSize::Normal);
    EXPECT_EQ(CacheSizeFor(192), ThumbnailSize::Large);
}

TEST(ThumbnailCacheTest, AMadeThumbnailIsUprightAndCarriesTheStandardsFields) {
    Fixture f;
    // Stored 300 x 150 with EXIF orientation 6: upright it stands 150 x 300,
    // the stored left (red) half on top.
    const QString photo = f.sources + "/turned.png";
    test::WriteBytes(photo, test::PngWithExif(TwoHalves(300, 150), test::ExifBlock(6)));
    const UprightPicture made = LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache);
    ASSERT_EQ(made.origin, UprightPicture::Origin::Made);
    ASSERT_EQ(made.image.size(), QSize(64, 128));
    EXPECT_EQ(made.image.pixel(32, 10), qRgb(255, 0, 0));
    EXPECT_EQ(made.image.pixel(32, 117), qRgb(0, 0, 255));

    const QByteArray uri = ThumbnailUri(photo);
    const QString file = f.cache.PathFor(ThumbnailSize::Normal, uri);
    QImageReader reader(file);
    const QImage stored = reader.read();
    ASSERT_FALSE(stored.isNull()) << file.toStdString();
    EXPECT_EQ(stored.size(), QSize(64, 128));
    EXPECT_TRUE(stored.hasAlphaChannel()) << "8-bit RGBA, as the standard asks";
    EXPECT_EQ(stored.text("Thumb::URI"), QString::fromLatin1(uri));
    EXPECT_EQ(stored.text("Thumb::MTime"),
              QString::number(QFileInfo(photo).lastModified().toSecsSinceEpoch()));
    EXPECT_EQ(stored.text("Thumb::Size"), QString::number(QFileInfo(photo).size()));
    EXPECT_EQ(stored.text("Thumb::Image::Width"), "150");
    EXPECT_EQ(stored.text("Thumb::Image::Height"), "300");
    EXPECT_EQ(Mode(file), 0600u);
    for (const QString& folder : {f.root, f.root + "/normal"})
        EXPECT_EQ(Mode(folder), 0700u) << folder.toStdString();
    // Written by a rename: no temporary file is left beside it.
    EXPECT_EQ(QDir(f.root + "/normal").entryList(QDir::Files).size(), 1);

    // Asked again, the cache answers.
    EXPECT_EQ(LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache).origin,
              UprightPicture::Origin::Cached);
    // A large one is made at its own size.
    const UprightPicture large = LoadUprightPicture(photo, ThumbnailSize::Large, &f.cache);
    EXPECT_EQ(large.origin, UprightPicture::Origin::Made);
    EXPECT_EQ(large.image.size(), QSize(128, 256));
}

TEST(ThumbnailCacheTest, AThumbnailThatNoLongerFitsItsSourceIsMadeAgain) {
    Fixture f;
    const QString photo = SavedPicture(f.sources, "halves.png", TwoHalves(300, 150));
    const QByteArray uri = ThumbnailUri(photo);
    const SourceStamp stamp = StampOf(photo);
    const QString file = f.cache.PathFor(ThumbnailSize::Normal, uri);
    QImage green(128, 64, QImage::Format_RGB32);
    green.fill(Qt::green);

    const struct {
        const char* what;
        QByteArray uri;
        qint64 mtime;
        QString size;
        bool used;
    } cases[] = {
        {"fits", uri, stamp.mtime, {}, true},
        {"fits, size given", uri, stamp.mtime, QString::number(stamp.size), true},
        {"modified earlier", uri, stamp.mtime - 100, {}, false},
        {"modified later", uri, stamp.mtime + 1, {}, false},
        {"another size", uri, stamp.mtime, QString::number(stamp.size + 1), false},
        {"another file's", ThumbnailUri(f.sources + "/other.png"), stamp.mtime, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteForeignThumbnail(file, green, c.uri, c.mtime, c.size);
        const UprightPicture got = LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache);
        EXPECT_EQ(got.origin,
                  c.used ? UprightPicture::Origin::Cached : UprightPicture::Origin::Made);
        EXPECT_EQ(got.image.pixel(got.image.width() / 4, 10) == qRgb(0, 255, 0), c.used);
        if (!c.used) {
            // Made again from the file, and the cache holds the new one.
            EXPECT_EQ(got.image.pixel(got.image.width() / 4, 10), qRgb(255, 0, 0));
            QImage now(file);
            EXPECT_EQ(now.text("Thumb::MTime"), QString::number(stamp.mtime));
            EXPECT_EQ(now.text("Thumb::URI"), QString::fromLatin1(uri));
        }
    }

    // A thumbnail without a modification time never fits.
    QImage bare = green;
    bare.setText("Thumb::URI", QString::fromLatin1(uri));
    ASSERT_TRUE(bare.save(file, "png"));
    EXPECT_EQ(LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache).origin,
              UprightPicture::Origin::Made);
}

TEST(ThumbnailCacheTest, AThumbnailAnotherProgramWroteIsUsedWithoutReadingTheSource) {
    Fixture f;
    // The source is no picture at all: only the cache can give one.
    const QString photo = f.sources + "/seen-by-the-file-manager.jpg";
    test::WriteBytes(photo, QByteArray(5000, 'x'));
    const QByteArray uri = ThumbnailUri(photo);
    const qint64 mtime = StampOf(photo).mtime;
    QImage rgb(128, 96, QImage::Format_RGB888); // no alpha: PNG's other colour type
    rgb.fill(QColor(200, 0, 200));

    WriteForeignThumbnail(f.root + "/normal/" + ThumbnailFileName(uri), rgb, uri, mtime);
    const UprightPicture got = LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache);
    ASSERT_EQ(got.origin, UprightPicture::Origin::Cached);
    EXPECT_EQ(got.image.size(), QSize(128, 96));
    EXPECT_EQ(QColor(got.image.pixel(5, 5)), QColor(200, 0, 200));
    // The row's thumbnail is drawn from it.
    const QImage row = RowThumbnail(got.image, RowSettings{}, 96);
    EXPECT_EQ(row.size(), QSize(96, 72));
    EXPECT_EQ(QColor(row.pixel(40, 30)), QColor(200, 0, 200));

    // Only a large one there: it serves the normal size too.
    QFile::remove(f.root + "/normal/" + ThumbnailFileName(uri));
    QImage big(256, 192, QImage::Format_RGB888);
    big.fill(QColor(0, 200, 200));
    WriteForeignThumbnail(f.root + "/large/" + ThumbnailFileName(uri), big, uri, mtime);
    const UprightPicture fromLarge = LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache);
    EXPECT_EQ(fromLarge.origin, UprightPicture::Origin::Cached);
    EXPECT_EQ(QColor(fromLarge.image.pixel(5, 5)), QColor(0, 200, 200));
}

TEST(ThumbnailCacheTest, AFailureIsRecordedAndStopsRetriesUntilTheFileChanges) {
    Fixture f;
    const QString photo = f.sources + "/damaged.png";
    QByteArray damaged =
        test::FixtureBytes(SavedPicture(f.sources, "whole.png", TwoHalves(64, 32)));
    damaged.truncate(damaged.size() / 2);
    test::WriteBytes(photo, damaged);
    SetModified(photo, 1'600'000'000);
    const QByteArray uri = ThumbnailUri(photo);

    const UprightPicture first = LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache);
    EXPECT_EQ(first.origin, UprightPicture::Origin::Failed);
    EXPECT_TRUE(first.failure.failed());
    const QString record = f.cache.FailPathFor(uri);
    const QImage entry(record);
    ASSERT_FALSE(entry.isNull()) << record.toStdString();
    EXPECT_EQ(entry.text("Thumb::URI"), QString::fromLatin1(uri));
    EXPECT_EQ(entry.text("Thumb::MTime"), "1600000000");
    EXPECT_EQ(Mode(record), 0600u);
    EXPECT_EQ(Mode(f.cache.FailFolder()), 0700u);
    EXPECT_FALSE(QFileInfo::exists(f.cache.PathFor(ThumbnailSize::Normal, uri)));

    // Not decoded again while the file stays as it is.
    EXPECT_EQ(LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache).origin,
              UprightPicture::Origin::KnownFailure);
    // Once it has changed it is tried again: touched only, it fails anew and
    // the record follows; made whole, it gives its picture.
    SetModified(photo, 1'600'000'060);
    EXPECT_EQ(LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache).origin,
              UprightPicture::Origin::Failed);
    EXPECT_EQ(QImage(record).text("Thumb::MTime"), "1600000060");
    test::WriteBytes(photo, test::FixtureBytes(f.sources + "/whole.png"));
    SetModified(photo, 1'600'000'060);
    const UprightPicture again = LoadUprightPicture(photo, ThumbnailSize::Normal, &f.cache);
    EXPECT_EQ(again.origin, UprightPicture::Origin::Made);
    EXPECT_EQ(again.image.size(), QSize(64, 32)) << "never enlarged";

    // A file that is gone leaves no record at all.
    const QString gone = f.sources + "/gone.png";
    EXPECT_EQ(LoadUprightPicture(gone, ThumbnailSize::Normal, &f.cache).origin,
              UprightPicture::Origin::Failed);
    EXPECT_FALSE(QFileInfo::exists(f.cache.FailPathFor(ThumbnailUri(gone))));
}

TEST(ThumbnailCacheTest, ACacheThatCannotBeWrittenStopsNothing) {
    const QString sources = MakeTempDir();
    const QString photo = SavedPicture(sources, "halves.png", TwoHalves(300, 150));
    // A file where the cache folder, or one of its size folders, should be:
    // nothing can be made under it, whoever runs the test.
    const QString blocked = MakeTempDir();
    test::WriteBytes(blocked + "/thumbnails", "not a folder");
    QDir().mkpath(blocked + "/sized/thumbnails");
    test::WriteBytes(blocked + "/sized/thumbnails/normal", "not a folder");
    for (const QString& root : {blocked + "/thumbnails", blocked + "/sized/thumbnails"}) {
        SCOPED_TRACE(root.toStdString());
        const ThumbnailCache cache(root, {});
        const UprightPicture got = LoadUprightPicture(photo, ThumbnailSize::Normal, &cache);
        EXPECT_EQ(got.origin, UprightPicture::Origin::Made);
        EXPECT_EQ(got.image.size(), QSize(128, 64));
    }
    const ThumbnailCache blockedFail(blocked + "/thumbnails", {});
    EXPECT_FALSE(blockedFail.StoreFailure("file:///x.png", SourceStamp{1, 1}));

    // A missing one is made, with every folder up to it.
    const QString missing = MakeTempDir() + "/not/yet/thumbnails";
    const ThumbnailCache fresh(missing, {});
    EXPECT_EQ(LoadUprightPicture(photo, ThumbnailSize::Normal, &fresh).origin,
              UprightPicture::Origin::Made);
    EXPECT_TRUE(QFileInfo::exists(fresh.PathFor(ThumbnailSize::Normal, ThumbnailUri(photo))));
    EXPECT_EQ(Mode(missing), 0700u);
    EXPECT_EQ(Mode(QFileInfo(missing).path()), 0700u);
}

TEST(ThumbnailCacheTest, TheCacheItselfAndUnwrittenFoldersAreNotWrittenFor) {
    const QString top = MakeTempDir();
    const QString passing = top + "/removable";
    QDir().mkpath(passing);
    const ThumbnailCache cache(top + "/thumbnails", {passing});
    const QString inCache = top + "/thumbnails/normal/0123.png";
    const QString onMedium = passing + "/photo.png";
    const QString kept = top + "/photos/photo.png";
    const struct {
        QString path;
        bool serves;
        bool writes;
    } cases[] = {{inCache, false, false},
                 {top + "/thumbnails/fail/pixoltx-1/x.png", false, false},
                 {onMedium, true, false},
                 {kept, true, true},
                 {top + "/thumbnails-not/photo.png", true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(cache.Serves(c.path), c.serves) << c.path.toStdString();
        EXPECT_EQ(cache.Writes(c.path), c.writes) << c.path.toStdString();
    }

    // A picture on the medium is shown, and nothing is written for it.
    QDir().mkpath(QFileInfo(inCache).path());
    SavedPicture(passing, "photo.png", TwoHalves(300, 150));
    EXPECT_EQ(LoadUprightPicture(onMedium, ThumbnailSize::Normal, &cache).origin,
              UprightPicture::Origin::Made);
    EXPECT_TRUE(QDir(top + "/thumbnails/normal").isEmpty());
    // A thumbnail in the cache is shown as it is, never looked up.
    SavedPicture(QFileInfo(inCache).path(), "0123.png", TwoHalves(128, 64));
    EXPECT_EQ(LoadUprightPicture(inCache, ThumbnailSize::Normal, &cache).origin,
              UprightPicture::Origin::Made);
    EXPECT_EQ(QDir(top + "/thumbnails/normal").entryList(QDir::Files), QStringList{"0123.png"});

    // The user's own cache follows $XDG_CACHE_HOME (the test's private one)
    // and leaves the temporary folder unwritten.
    const ThumbnailCache user = ThumbnailCache::ForUser();
    EXPECT_EQ(user.Root(), test::CacheDir() + "/thumbnails");
    EXPECT_FALSE(user.Writes(QDir::tempPath() + "/photo.png"));
    EXPECT_TRUE(user.Serves(QDir::tempPath() + "/photo.png"));
}

TEST(ThumbnailCacheTest, ARowsEditsAreDrawnOnTheUprightPicture) {
    const QImage upright = TwoHalves(128, 64);
    RowSettings plain;
    const QImage shown = RowThumbnail(upright, plain, 96);
    ASSERT_EQ(shown.size(), QSize(96, 48));
    EXPECT_EQ(shown.pixel(10, 24), qRgb(255, 0, 0));

    // A quarter turn to the right: red on top, the frame on its side.
    RowSettings turned;
    turned.Angle = 90;
    const QImage right = RowThumbnail(upright, turned, 96);
    ASSERT_EQ(right.size(), QSize(48, 96));
    EXPECT_EQ(right.pixel(24, 10), qRgb(255, 0, 0));
    EXPECT_EQ(right.pixel(24, 85), qRgb(0, 0, 255));

    // A filter changes the picture at the edge between the halves.
    RowSettings filtered;
    filtered.Filter = 3;
    const QImage edges = RowThumbnail(upright, filtered, 96);
    ASSERT_EQ(edges.size(), QSize(96, 48));
    EXPECT_NE(edges, shown);
}
