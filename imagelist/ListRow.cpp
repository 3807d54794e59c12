#include "imagelist/ListRow.h"

#include "imagelist/FileInfo.h"
#include "imaging/Decode.h"
#include "lang/Language.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace pixolt {

namespace {

// Qt's folder listing leaves out names whose bytes are not valid UTF-8 (no
// QString names them); the folder is read once more by its bytes to find the
// regular files among them that are named like images, and, when subfolders
// are entered, the folders, which cannot be entered by such a name either.
void AddUndecodableNames(const QString& folder, Subfolders subfolders, QStringList& names) {
    const QByteArray base = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
    DIR* dir = ::opendir(base.constData());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8(raw);
        if (!utf8.hasError()) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // A link to a picture is a picture; a link to a folder is never entered.
        const bool link = S_ISLNK(st.st_mode);
        if (link && ::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) continue;
        const bool image = S_ISREG(st.st_mode) && IsSupportedImage(name);
        const bool folderToEnter =
            subfolders == Subfolders::Include && S_ISDIR(st.st_mode) && !link;
        if (image || folderToEnter) names << QFile::decodeName(base) + QLatin1Char('/') + name;
    }
    ::closedir(dir);
}

// One folder's supported files in listing order, and its subfolders to enter.
struct FolderListing {
    QStringList files;
    QStringList folders;
};

FolderListing ListFolder(const QString& folder, Subfolders subfolders) {
    FolderListing out;
    // Hidden files too, as the user asked for the whole folder; a folder
    // named like an image is none, and neither is a pipe, a socket or a
    // device (opening one may wait forever).
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;
    if (subfolders == Subfolders::Include) filters |= QDir::Dirs;
    QDirIterator it(folder, filters);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!info.isSymLink()) out.folders << QFileInfo(path).absoluteFilePath();
        } else if (IsSupportedImage(it.fileName()) && info.isFile()) {
            out.files << QFileInfo(path).absoluteFilePath();
        }
    }
    return out;
}

// Walks a folder tree depth first: each folder's files, then each of its
// subfolders in listing order with everything below it. Links to folders are
// never entered, and a folder met twice (a bind mount of an ancestor) is
// passed over, so the walk ends.
class FolderWalk {
public:
    FolderWalk(const QString& folder, Subfolders subfolders) : subfolders_(subfolders) {
        pending_.push_back(folder);
    }

    // The next folder's files (possibly none); false when the walk is over.
    bool Next(QStringList& files, QStringList& badNames) {
        while (!pending_.empty()) {
            const QString folder = pending_.back();
            pending_.pop_back();
            if (!FirstVisit(folder)) continue;
            FolderListing listing = ListFolder(folder, subfolders_);
            AddUndecodableNames(folder, subfolders_, badNames);
            // Reversed onto the stack, so that the first listed comes out first.
            for (qsizetype i = listing.folders.size(); i-- > 0;)
                pending_.push_back(listing.folders[i]);
            files = std::move(listing.files);
            return true;
        }
        return false;
    }

private:
    bool FirstVisit(const QString& folder) {
        if (subfolders_ == Subfolders::Skip) return true;
        struct stat st {};
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return true;
        return seen_.insert({st.st_dev, st.st_ino}).second;
    }

    Subfolders subfolders_;
    std::vector<QString> pending_;
    std::set<std::pair<dev_t, ino_t>> seen_;
};

} // namespace

RowReadResult ReadListRow(const QString& path) {
    RowReadResult result;
    const QFileInfo fi(path);
    result.row.path = fi.absoluteFilePath();
    if (!fi.exists()) return result; // NotFound
    result.status = RowReadResult::Unreadable;
    if (fi.isDir()) {
        result.reasonKey = "FailIsFolderLng";
        return result;
    }
    if (!fi.isFile()) {
        result.reasonKey = "FailNotRegularLng";
        return result;
    }
    const ImageHeader header = ReadImageHeader(path);
    if (!header.ok()) {
        result.reasonKey = header.error.detail.isEmpty() ? "FailNotImageLng" : "FailDecodeLng";
        result.error = header.error.detail;
        return result;
    }
    ListRow& row = result.row;
    row.name = fi.fileName();
    row.sizeText = FileSizeText(fi.size());
    row.dimensions = QStringLiteral("%1x%2").arg(header.size.width()).arg(header.size.height());
    const FileTypeInfo type = FileTypeDescription(path);
    row.typeText = type.description;
    row.iconName = type.iconName;
    row.genericIconName = type.genericIconName;
    row.timeText = FileTimeText(fi.lastModified());
    row.attrText = FileAttrText(ReadFileAttributes(path));
    result.status = RowReadResult::Added;
    return result;
}

QStringList FolderImageFiles(const QString& folder, QStringList* badNames, Subfolders subfolders) {
    QStringList all;
    QStringList bad;
    QStringList files;
    FolderWalk walk(folder, subfolders);
    while (walk.Next(files, bad))
        all << files;
    if (badNames) *badNames = bad;
    return all;
}

namespace {
std::atomic<int> scansRunning{0};
} // namespace

int FolderScansRunning() {
    return scansRunning.load();
}

void ScanFolder(const QString& folder, const std::function<void(const RowReadResult&)>& onRow,
                const std::atomic<bool>& cancel, Subfolders subfolders) {
    ++scansRunning;
    struct Done {
        ~Done() { --scansRunning; }
    } done;
    // Reading a header is mostly waiting for the disk, so several files are
    // read at once; the rows still come out in folder order, a batch at a time.
    // Folder by folder, so that a large tree shows rows and can be stopped
    // before all of it has been listed.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    QStringList badNames;
    QStringList files;
    FolderWalk walk(folder, subfolders);
    constexpr qsizetype kBatch = 32;
    while (!cancel.load(std::memory_order_relaxed) && walk.Next(files, badNames)) {
        for (qsizetype i = 0; i < files.size(); i += kBatch) {
            if (cancel.load(std::memory_order_relaxed)) return;
            const QList<RowReadResult> rows =
                QtConcurrent::blockingMapped(&pool, files.mid(i, kBatch), ReadListRow);
            for (const RowReadResult& r : rows) {
                if (cancel.load(std::memory_order_relaxed)) return;
                if (r.status == RowReadResult::NotFound) continue; // gone since it was listed
                onRow(r);
            }
        }
    }
    for (const QString& name : badNames) {
        if (cancel.load(std::memory_order_relaxed)) return;
        RowReadResult r;
        r.status = RowReadResult::Unreadable;
        r.row.path = name;
        r.reasonKey = "FailBadNameLng";
        onRow(r);
    }
}

bool DialogFileAccepted(const QString& path) {
    const QString ext = NameExtension(QFileInfo(path).fileName());
    return ext != QLatin1String(".emf") && ext != QLatin1String(".wmf");
}

QString OpenPictureFilter() {
    // The dialog lists metafiles too; DialogFileAccepted turns them away.
    return OpenDialogFilter(
        {QStringLiteral(".emf"), QStringLiteral(".wmf")},
        {QStringLiteral("Enhanced Metafiles (*.emf)"), QStringLiteral("Metafiles (*.wmf)")});
}

QString SkippedFilesText(const std::vector<SkippedFile>& files, int languageIndex, int maxLines) {
    QStringList lines{LangText("SkippedLeadLng", languageIndex)};
    const int shown = std::min<int>(maxLines, int(files.size()));
    for (int i = 0; i < shown; ++i) {
        const SkippedFile& f = files[size_t(i)];
        QString reason = LangText(f.reasonKey, languageIndex);
        if (languageIndex == kEnglish && !f.detail.isEmpty())
            reason += QStringLiteral(" (") + f.detail + QLatin1Char(')');
        lines << QDir::toNativeSeparators(f.path) + QStringLiteral(": ") + reason;
    }
    if (int(files.size()) > shown)
        lines << LangText("ReportMoreLng", languageIndex).arg(int(files.size()) - shown);
    return lines.join(QLatin1Char('\n'));
}

std::pair<QString, QString> SplitDimensions(const QString& dimensions) {
    const qsizetype x = dimensions.indexOf(QLatin1Char('x'));
    if (x < 0) return {dimensions, dimensions};
    return {dimensions.left(x), dimensions.mid(x + 1)};
}

std::array<std::pair<QString, QString>, 9> PropertyRows(const ListRow& row, int languageIndex) {
    const auto t = [languageIndex](std::string_view key) { return LangText(key, languageIndex); };
    const auto [width, height] = SplitDimensions(row.dimensions);
    return {{{t("NameLVLng"), QFileInfo(row.path).fileName()},
             {t("PathLVLng"), row.path},
             {t("TypeLVLng"), row.typeText},
             {t("SizeLVLng"), row.sizeText},
             {t("CreationDateLVLng"), row.timeText},
             {t("ImagePropertiesLVLng"), row.dimensions},
             {t("WidthLVLng"), width},
             {t("HeightLVLng"), height},
             {t("AttributesLVLng"), row.attrText}}};
}

} // namespace pixolt
