// How long the image list takes to add a folder of photographs, and the
// preview to render one large photograph.
//
//   list_bench <folder of photos> <large JPEG>...
//
// Prints, for the folder: the rows read by the core alone, and the whole
// command as the window runs it (worker thread, rows handed to the window,
// progress window, list filled), once with the files in the page cache and
// once with them evicted first; for the photo: the decode for the preview
// beside the conversion's decode for the same box, the preview render alone,
// and the click on the row, the Sharpen filter and a right turn, each timed
// until its preview is drawn; for the icon view: a thumbnail's cost on one
// core, and how soon the thumbnails on show are all there after adding the
// folder, with the shared cache empty and filled. A progressive and a
// baseline copy are made of the first photo when the photos lack one kind.

#include "app/ui/MainModule.h"
#include "convert/Preview.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/ListRow.h"
#include "imagelist/Thumbnail.h"
#include "imagelist/ThumbnailCache.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "imageops/Orientation.h"
#include "imaging/Decode.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

using namespace pixolt;

namespace {

// Drops the files' pages from the page cache, so that the next read goes to
// the disk as it does for photos nobody has opened lately.
void Evict(const QString& folder) {
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const int fd = open(QFile::encodeName(it.next()).constData(), O_RDONLY);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double AddFolderByWindow(const QString& folder, int* rows) {
    TPixoltForm form;
    form.show();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    form.AddFolderImages(folder);
    while (form.FolderScanRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *rows = form.ImageListView->RowCount();
    return ms;
}

// True for a progressive JPEG: its start-of-frame marker is SOF2.
bool Progressive(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(1 << 20);
    for (qsizetype i = 0; i + 1 < head.size(); ++i) {
        if (uchar(head[i]) != 0xFF) continue;
        const uchar m = uchar(head[i + 1]);
        if (m == 0xC2) return true;
        if (m == 0xC0 || m == 0xC1) return false;
    }
    return false;
}

// A copy of `photo` with the same coefficients rewritten progressive (in
// libjpeg's standard scan script) or baseline, for a photo set that lacks
// one of the two kinds. Empty when it cannot be made.
QString RewrittenCopy(const QString& photo, bool progressive, const QString& folder) {
    QFile in(photo);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = in.readAll();
    tjhandle tj = tjInitTransform();
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    tjtransform transform{};
    transform.op = TJXOP_NONE;
    transform.options = progressive ? TJXOPT_PROGRESSIVE : 0;
    const bool made = tjTransform(tj, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                  static_cast<unsigned long>(bytes.size()), 1, &out, &outSize,
                                  &transform, 0) == 0;
    QString path;
    if (made) {
        path =
            folder + (progressive ? "/progressive_" : "/baseline_") + QFileInfo(photo).fileName();
        QFile copy(path);
        if (!copy.open(QIODevice::WriteOnly) ||
            copy.write(reinterpret_cast<const char*>(out), qint64(outSize)) != qint64(outSize))
            path.clear();
    }
    tjFree(out);
    tjDestroy(tj);
    return path;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The whole add-folder command in the icon view, until every row on show has
// its thumbnail: the time the rows were all in, and the time the last
// thumbnail on show came.
struct IconViewTimes {
    double firstScreen = 0; // the first screenful of rows in, each with its thumbnail
    double rows = 0;
    double shown = 0;
    int onShow = 0;
};
IconViewTimes AddFolderInIconView(const QString& folder) {
    TPixoltForm form;
    form.resize(1200, 760);
    form.N110Click();
    form.show();
    QCoreApplication::processEvents();
    ImageListModel& model = *form.ImageListView->Model();
    // A screenful: the rows on show reach the view's end, or the list's.
    const auto fullScreen = [&] {
        const QAbstractItemView* view = form.ImageListView->CurrentItemView();
        const int last = model.ShownLast();
        return last >= 0 &&
               (last + 1 == model.rowCount() ||
                view->visualRect(model.index(last + 1, 0)).top() >= view->viewport()->height());
    };
    const auto allShown = [&] {
        if (model.ShownFirst() < 0) return false;
        for (int row = model.ShownFirst(); row <= model.ShownLast(); ++row)
            if (model.Thumbnail(row).isNull()) return false;
        return true;
    };
    IconViewTimes times;
    QElapsedTimer t;
    t.start();
    form.AddFolderImages(folder);
    while (form.FolderScanRunning()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (times.firstScreen == 0 && fullScreen() && allShown())
            times.firstScreen = double(t.nsecsElapsed()) / 1e6;
    }
    times.rows = double(t.nsecsElapsed()) / 1e6;
    while (!allShown() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    times.shown = double(t.nsecsElapsed()) / 1e6;
    if (times.firstScreen == 0) times.firstScreen = times.shown;
    times.onShow = model.ShownLast() - model.ShownFirst() + 1;
    return times;
}

// Thumbnails of the icon view: the cost of one on one core (decoded, drawn
// through the row's edits, written to the cache), and the whole command in
// the icon view with the shared cache empty and then filled.
void ThumbnailTimes(const QString& folder, const QString& cacheHome) {
    const QString root = cacheHome + "/thumbnails";
    QDir(root).removeRecursively();
    const QStringList files = FolderImageFiles(folder);
    const int n = std::min<int>(int(files.size()), 200);
    const ThumbnailCache cache(root, {});
    double made = 0;
    double cached = 0;
    for (int i = 0; i < n; ++i) {
        const double start = ThreadCpuMs();
        const UprightPicture up = LoadUprightPicture(files[i], ThumbnailSize::Normal, &cache);
        const QImage icon = RowThumbnail(up.image, RowSettings{}, 96);
        made += ThreadCpuMs() - start;
        if (icon.isNull()) std::fprintf(stderr, "no thumbnail: %s\n", qPrintable(files[i]));
    }
    for (int i = 0; i < n; ++i) {
        const double start = ThreadCpuMs();
        const UprightPicture up = LoadUprightPicture(files[i], ThumbnailSize::Normal, &cache);
        RowThumbnail(up.image, RowSettings{}, 96);
        cached += ThreadCpuMs() - start;
    }
    std::printf(
        "thumbnail, one core, %d photos: made and written %6.1f ms, from the cache %6.1f ms "
        "(average CPU)\n",
        n, made / n, cached / n);

    QDir(root).removeRecursively();
    const IconViewTimes cold = AddFolderInIconView(folder);
    std::printf("icon view, %d photos, cache empty:  first screen with its thumbnails %7.1f ms, "
                "rows in %7.1f ms, %d thumbnails on show in %7.1f ms\n",
                int(files.size()), cold.firstScreen, cold.rows, cold.onShow, cold.shown);
    const IconViewTimes warm = AddFolderInIconView(folder);
    std::printf("icon view, %d photos, cache filled: first screen with its thumbnails %7.1f ms, "
                "rows in %7.1f ms, %d thumbnails on show in %7.1f ms\n",
                int(files.size()), warm.firstScreen, warm.rows, warm.onShow, warm.shown);
    std::printf("  (%d worker threads)\n", QThread::idealThreadCount());
}

// The milliseconds from a command to its preview on the screen: the
// command hands the decode to a worker thread, whose picture comes back
// through the event loop and is painted there, so the clock runs until no
// preview is pending and the paint events it posted have been handled.
template <typename Command> double DrawnBy(TPixoltForm& form, Command command) {
    QElapsedTimer t;
    t.start();
    command();
    while (form.PreviewPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

void PreviewTimes(const QString& photo) {
    RowSettings row;
    std::vector<double> render;
    QImage picture;
    // The decode alone: the way it went before the preview had its own
    // (twice the box, every scan read), and the preview's.
    const QSize box(261, 188);
    const QSize frame = PreviewFrameSize(ReadImageHeader(photo).size, box.width(), box.height());
    std::vector<double> whole, preview;
    QSize previewSize;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        const DecodedImage d = DecodeImage(photo, box);
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!d.ok())
            std::fprintf(stderr, "%s: %s\n", qPrintable(photo), qPrintable(d.error.detail));
    }
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        QFile file(photo);
        file.open(QIODevice::ReadOnly);
        const DecodedImage d = DecodePreviewDevice(file, frame);
        preview.push_back(double(t.nsecsElapsed()) / 1e6);
        previewSize = d.image.size();
    }
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        picture = RotateImageWindow(photo, 261, 188, row);
        render.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("preview of %s (%s), %dx%d:\n", qPrintable(QFileInfo(photo).fileName()),
                Progressive(photo) ? "progressive" : "baseline", picture.width(), picture.height());
    std::printf("  decode for the box, every scan, 2x margin   %8.1f ms (before)\n", Median(whole));
    std::printf("  preview decode, %4dx%-4d                   %8.1f ms\n", previewSize.width(),
                previewSize.height(), Median(preview));
    std::printf("  render alone                                %8.1f ms\n", Median(render));

    TPixoltForm form;
    form.show();
    form.WMDropFiles({photo});
    form.ImageListView->SelectOnly(0);
    DrawnBy(form, [&] {}); // the drop's own preview is not timed
    std::vector<double> click, filtered, turned;
    for (int i = 0; i < 9; ++i)
        click.push_back(DrawnBy(form, [&] { form.ImageListViewClick(); }));
    std::printf("  click on the row, until the preview is drawn %8.1f ms\n", Median(click));
    for (int i = 0; i < 9; ++i)
        filtered.push_back(DrawnBy(form, [&] { form.SharpenFilterButtonClick(); }));
    std::printf("  Sharpen filter command, until drawn         %8.1f ms\n", Median(filtered));
    for (int i = 0; i < 8; ++i)
        turned.push_back(DrawnBy(form, [&] { form.RightRotateSpeedButtonClick(); }));
    std::printf("  right turn command, filtered, until drawn   %8.1f ms\n", Median(turned));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder of photos> <large JPEG>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep the user's settings and thumbnail cache out of it.
    const QString config = QDir::tempPath() + "/pixolt-list-bench-config";
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    // The photos' thumbnails go beside the photos' folder: a cache under
    // the temporary folder would serve, but the cache writes for no file there.
    const QString cacheHome =
        QFileInfo(QString::fromLocal8Bit(argv[1])).absolutePath() + "/list_bench_cache";
    qputenv("XDG_CACHE_HOME", cacheHome.toLocal8Bit());
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int files = int(FolderImageFiles(folder).size());

    // The core alone, warm.
    std::vector<double> core;
    for (int i = 0; i < 3; ++i) {
        std::atomic<bool> cancel{false};
        int n = 0;
        QElapsedTimer t;
        t.start();
        ScanFolder(
            folder, [&n](const RowReadResult& r) { n += r.status == RowReadResult::Added; },
            cancel);
        core.push_back(double(t.nsecsElapsed()) / 1e6);
        if (n != files) std::fprintf(stderr, "only %d of %d rows\n", n, files);
    }
    std::printf("add folder, %d photos: rows read by the core, cached      %8.1f ms\n", files,
                Median(core));

    std::vector<double> warm;
    int rows = 0;
    for (int i = 0; i < 3; ++i)
        warm.push_back(AddFolderByWindow(folder, &rows));
    std::printf("add folder, %d photos: whole command in the window, cached  %8.1f ms (%d rows)\n",
                files, Median(warm), rows);
    Evict(folder);
    const double cold = AddFolderByWindow(folder, &rows);
    std::printf("add folder, %d photos: whole command in the window, evicted %8.1f ms (%d rows)\n",
                files, cold, rows);

    ThumbnailTimes(folder, cacheHome);

    // One preview of each large photo, at the main window's preview size,
    // with at least one progressive and one baseline file among them.
    QStringList photos;
    for (int arg = 2; arg < argc; ++arg)
        photos << QString::fromLocal8Bit(argv[arg]);
    const QString copies = config + "/copies";
    QDir().mkpath(copies);
    for (const bool progressive : {true, false}) {
        const auto kind = [progressive](const QString& p) { return Progressive(p) == progressive; };
        if (std::any_of(photos.begin(), photos.end(), kind)) continue;
        const QString copy = RewrittenCopy(photos.first(), progressive, copies);
        if (!copy.isEmpty()) photos << copy;
    }
    for (const QString& photo : photos)
        PreviewTimes(photo);
    QDir(config).removeRecursively();
    QDir(cacheHome).removeRecursively();
    return 0;
}
