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
// until its preview is drawn. A progressive and a
// baseline copy are made of the first photo when the photos lack one kind.

#include "app/ui/MainModule.h"
#include "convert/Preview.h"
#include "imagelist/ListRow.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "imageops/Orientation.h"
#include "imaging/Decode.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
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
    // Keep the user's settings out of it.
    const QString config = QDir::tempPath() + "/pixolt-list-bench-config";
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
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
    return 0;
}
