#include "imagelist/Thumbnail.h"

#include "convert/Preview.h"

namespace pixolt {

namespace {

// Failures that belong to the file's contents, which the standard's failure
// record is for. A file that cannot be read now, or memory that ran short,
// may do better next time.
bool ContentFailure(FailureKind kind) {
    switch (kind) {
    case FailureKind::NotAnImage:
    case FailureKind::CannotDecode:
    case FailureKind::Truncated:
    case FailureKind::Unsupported:
    case FailureKind::TooLarge:
        return true;
    default:
        return false;
    }
}

ConvertFailure Failure(FailureKind kind, const QString& path) {
    ConvertFailure f;
    f.kind = kind;
    f.path = path;
    return f;
}

QSize FullSizeField(const QImage& thumbnail) {
    bool okW = false;
    bool okH = false;
    const int w = thumbnail.text(QStringLiteral("Thumb::Image::Width")).toInt(&okW);
    const int h = thumbnail.text(QStringLiteral("Thumb::Image::Height")).toInt(&okH);
    return okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
}

} // namespace

UprightPicture LoadUprightPicture(const QString& path, ThumbnailSize size,
                                  const ThumbnailCache* cache) {
    UprightPicture out;
    const std::optional<SourceStamp> stamp = ReadSourceStamp(path);
    if (!stamp) {
        out.failure = Failure(FailureKind::CannotRead, path);
        return out;
    }
    if (cache && !cache->Serves(path)) cache = nullptr;
    const QByteArray uri = cache ? ThumbnailUri(path) : QByteArray();
    if (cache) {
        QImage found = cache->Find(uri, *stamp, size);
        if (!found.isNull()) {
            out.fullSize = FullSizeField(found);
            out.image = std::move(found);
            out.origin = UprightPicture::Origin::Cached;
            return out;
        }
        if (cache->HasFailure(uri, *stamp)) {
            out.origin = UprightPicture::Origin::KnownFailure;
            out.failure = Failure(FailureKind::CannotDecode, path);
            return out;
        }
    }
    const int side = Pixels(size);
    ConvertFailure failure;
    const PreviewSource source = LoadPreviewSource(path, QSize(side, side), true, &failure);
    QImage upright;
    if (!failure.failed())
        upright =
            DrawThumbnail(source, path, side, RowSettings{}, &failure, EditStage::Orientation);
    if (upright.isNull()) {
        if (!failure.failed()) failure = Failure(FailureKind::CannotDraw, path);
        if (cache && cache->Writes(path) && ContentFailure(failure.kind))
            cache->StoreFailure(uri, *stamp);
        out.failure = failure;
        return out;
    }
    // A cache that cannot be written (missing, read-only, full) changes
    // nothing but the next start's speed.
    if (cache && cache->Writes(path)) cache->Store(size, uri, *stamp, upright, source.fullSize);
    out.image = std::move(upright);
    out.fullSize = source.fullSize;
    out.origin = UprightPicture::Origin::Made;
    return out;
}

QImage RowThumbnail(const QImage& upright, const RowSettings& edits, int box) {
    if (upright.isNull()) return {};
    PreviewSource source;
    // The edit stage takes the decoders' two formats; a thumbnail another
    // program wrote may be in any of PNG's.
    const QImage::Format format = upright.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
        source.image = upright;
    else
        source.image = upright.convertToFormat(
            upright.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    source.fullSize = upright.size();
    return DrawThumbnail(source, QString(), box, edits);
}

ThumbnailResult MakeThumbnail(const ThumbnailJob& job) {
    ThumbnailResult result;
    result.row = job.row;
    result.edits = job.edits;
    result.box = job.box;
    if (job.box <= 0) return result;
    const UprightPicture upright =
        LoadUprightPicture(job.path, CacheSizeFor(job.box), job.cache.get());
    if (upright.ok()) result.image = RowThumbnail(upright.image, job.edits, job.box);
    return result;
}

RowSettings ThumbnailEdits(RowSettings edits) {
    edits.OffsetX = 0;
    edits.OffsetY = 0;
    return edits;
}

} // namespace pixolt
