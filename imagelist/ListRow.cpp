#include "imagelist/ListRow.h"

#include "imagelist/FileInfo.h"
#include "imaging/Decode.h"
#include "lang/Language.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

namespace pixolt {

namespace {

// Walks a folder tree for the list: each folder's files named like images,
// as absolute paths in listing order. The list holds paths as text, so a
// name that is no text in the file-name encoding cannot become a row: such a
// file named like an image, and with subfolders such a folder (which is then
// not entered either), goes to `badNames` instead.
class ImageWalk {
public:
    ImageWalk(const QString& folder, Subfolders subfolders)
        : walk_(QFile::encodeName(folder), subfolders) {}

    // The next folder's files (possibly none); false when the walk is over.
    bool Next(QStringList& files, QStringList& badNames) {
        FolderListing* listing = walk_.Next();
        if (!listing) return false;
        files.clear();
        std::erase_if(listing->entries, [&](const FolderEntry& entry) {
            const QString name = QFile::decodeName(entry.name);
            if (entry.undecodable) {
                if (entry.folder || IsSupportedImage(name))
                    badNames << QFileInfo(QFile::decodeName(listing->path)).absoluteFilePath() +
                                    QLatin1Char('/') + name;
                return entry.folder;
            }
            // Decoded as a whole: a name alone would lose a byte-order mark
            // at its start, which is part of the name.
            if (!entry.folder && IsSupportedImage(name))
                files << QFileInfo(QFile::decodeName(JoinPath(listing->path, entry.name)))
                             .absoluteFilePath();
            return false;
        });
        return true;
    }

private:
    FolderWalk walk_;
};

} // namespace

RowReadResult ReadListRow(const QString& path) {
    RowReadResult result;
    const QFileInfo fi(path);
    result.row.path = fi.absoluteFilePath();
    if (!fi.exists()) {
        // A path handed over as text (a command line, another start, a drop)
        // whose bytes were no UTF-8 has lost them to U+FFFD on the way and
        // names nothing now: said so, as the folder scan says it, rather than
        // passed over as a file gone since.
        if (path.contains(QChar::ReplacementCharacter)) {
            result.status = RowReadResult::Unreadable;
            result.reasonKey = "FailBadNameLng";
        }
        return result;
    }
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
    ImageWalk walk(folder, subfolders);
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
    ImageWalk walk(folder, subfolders);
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
