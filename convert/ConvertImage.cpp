#include "convert/ConvertImage.h"

#include "imageops/RenderFrame.h"
#include "imaging/DecodeSupport.h"
#include "imaging/Encode.h"
#include "imaging/Formats.h"
#include "imaging/RegularFile.h"
#include "imaging/SaveFile.h"
#include "platform/FreeMemory.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

namespace pixolt {

namespace {

ConvertFailure Failed(FailureKind kind, const QString& path, const QString& detail = {}) {
    return {kind, path, detail};
}

// A failure for a reason of the program's own: a catalogue key and its values.
ConvertFailure FailedFor(FailureKind kind, const QString& path, std::string_view key,
                         const QStringList& args = {}) {
    ConvertFailure f;
    f.kind = kind;
    f.path = path;
    f.detailKey = key;
    f.detailArgs = args;
    return f;
}

// The parameter set output `formatIndex` reads, built from the settings;
// null for an output that reads none.
const EncoderParameters* ParameterSetFor(int formatIndex, const EncoderSettings& settings,
                                         EncoderParameters& jpeg, EncoderParameters& tiff) {
    ParamJPEG(jpeg, settings.jpegQuality);
    ParamTIFF(tiff, settings.tiffCompression);
    return ParametersFor(formatIndex, jpeg, tiff);
}

// The header as a job sees it: upright, or as stored when the job leaves
// the EXIF orientation alone.
ImageHeader AsOriented(const ImageHeader& header, bool autoOrient) {
    if (autoOrient) return header;
    ImageHeader stored = header;
    stored.size = header.StoredSize();
    stored.orientation = kUpright;
    return stored;
}

} // namespace

OpenedSource::OpenedSource() = default;
OpenedSource::~OpenedSource() = default;

QIODevice& OpenedSource::Rewound() {
    file_->seek(0);
    return *file_;
}

void OpenedSource::Close() {
    file_.reset();
}

ConvertFailure OpenSource(const QString& path, OpenedSource& source) {
    source.path_ = path;
    source.file_ = std::make_unique<QFile>();
    QString error;
    int systemError = 0;
    if (!OpenRegularFile(*source.file_, path, &error, &systemError)) {
        ConvertFailure failure = Failed(FailureKind::CannotRead, path, error);
        failure.systemError = systemError;
        return failure;
    }
    source.format_ = SniffImage(*source.file_);
    if (!source.format_)
        return source.file_->size() == 0 ? FailedFor(FailureKind::NotAnImage, path, "FailEmptyLng")
                                         : Failed(FailureKind::NotAnImage, path);
    source.header_ = ReadImageHeader(*source.file_);
    if (!source.header_.ok()) return DecodeFailure(path, source.header_.error);
    // Every decoder refuses such a picture; saying so here spares the wait
    // for memory it would never get.
    const QSize size = source.header_.size;
    if (!decode::WithinPixelLimit(size.width(), size.height()))
        return FailedFor(FailureKind::TooLarge, path, "FailPixelLimitLng",
                         {QString::number(size.width()), QString::number(size.height()),
                          QString::number(kMaxImagePixels / 1'000'000)});
    return {};
}

DecodedImage DecodeSource(OpenedSource& source, QSize target, ConvertFailure* failure) {
    DecodedImage decoded = source.Format()->decode(source.Rewound(), target);
    if (!decoded.ok() && failure) *failure = DecodeFailure(source.Path(), decoded.error);
    return decoded;
}

RenderedRow RenderRow(const RowJob& job, MemoryBudget* budget) {
    RenderedRow out;
    out.OffsetX = job.settings.OffsetX;
    out.OffsetY = job.settings.OffsetY;
    if (!job.job.problem.empty()) {
        out.failure = FailedFor(FailureKind::BadParameters, job.path, job.job.problem);
        return out;
    }

    out.formatIndex = job.job.formatIndex == kSourceFormatIndex ? FormatFromExtension(job.path)
                                                                : job.job.formatIndex;
    if (!FindOutput(out.formatIndex)) {
        out.failure = FailedFor(FailureKind::NoOutputFormat, job.path, "FailNoSuchOutputLng",
                                {QString::number(job.job.formatIndex)});
        if (job.job.formatIndex == kSourceFormatIndex) {
            // A format the program reads but cannot write is named by its label.
            const ImageFormat* own = FormatOfFileName(job.path);
            out.failure =
                own && !own->encode
                    ? FailedFor(FailureKind::NoOutputFormat, job.path, "FailOnlyReadLng",
                                {QString::fromLatin1(own->label)})
                    : FailedFor(FailureKind::NoOutputFormat, job.path, "FailExtensionLng");
        }
        return out;
    }

    OpenedSource source;
    out.failure = OpenSource(job.path, source);
    if (out.failure.failed()) return out;
    // Read now: by the time the row is named and written, an earlier row's
    // output may have replaced the source.
    if (ReadsSourceFacts(job.job)) {
        const NameNeeds needs = NeedsOf(job.job.naming);
        out.facts =
            ReadSourceFacts(job.path, needs.photo || job.job.keepDates == KeepDates::Capture);
        out.keepTime = KeptTime(job.job.keepDates, *out.facts);
    }
    // Only the metadata is read here, by its own file handle; the pixels
    // come later.
    if (!job.job.stripInfo && FindOutput(out.formatIndex)->format->infoRoute != InfoRoute::None)
        out.info = ReadPhotoInfo(job.path, job.job.stripLocation);
    const ImageHeader header = AsOriented(source.Header(), job.job.autoOrient);
    const TargetSizeResult target = TargetSize(job.job.size, header.size);
    if (!target.ok()) {
        out.failure =
            FailedFor(FailureKind::TargetSize, job.path, target.errorKey, target.errorArgs);
        return out;
    }

    // The picture is decoded for the size it is drawn at: fill's covers the
    // frame and is cropped, so shrink-on-load keeps the pixels of the crop
    // window; pad's is the fitted part inside the border.
    const QSize drawnSize = target.placement.size();

    // The decoder makes the stored picture: for one on its side, the target
    // is turned with it, so shrink-on-load keeps the same margin.
    const QSize decodeTarget = SwapsSides(header.orientation) ? drawnSize.transposed() : drawnSize;
    const SizeRules& size = job.job.size;
    const bool rules = size.mode == SizeMode::Rules;
    FrameRequest request;
    request.target = target.size;
    request.placement = target.placement;
    request.attention = size.mode == SizeMode::Fill && size.anchor == Anchor::Attention;
    if (size.mode == SizeMode::Pad) request.background = size.padColor;
    request.sourceSize = header.size;
    request.sourceOrientation = header.orientation;
    request.originalSize = rules && size.originalSize;
    // The watermark scales against the fields, or the box of fit, fill and
    // pad; a mode without either scales it against the output's own size.
    const bool fields = rules || UsesBox(size.mode);
    request.widthField = fields ? size.width : target.size.width();
    request.heightField = fields ? size.height : target.size.height();
    const bool filtered = job.settings.Filter != 0;
    const qint64 claimBytes =
        RenderClaim(header, request, source.Format()->openRows != nullptr, filtered);
    MemoryBudget::Claim claim(budget, claimBytes);
    // Alone with a picture larger than the budget: what the allocator keeps
    // from earlier pictures goes back first.
    if (budget && claimBytes > budget->Capacity()) ReturnFreeMemory();
    RenderedFrame frame;
    std::unique_ptr<RowStream> rows;
    if (source.Format()->openRows) {
        // Rows go straight from the decoder into the resampler; a file
        // without a stream (no error) is decoded whole.
        DecodeError error;
        rows = source.Format()->openRows(source.Rewound(), decodeTarget, &error);
        if (!rows && error.failed()) {
            out.failure = DecodeFailure(job.path, error);
            return out;
        }
    }
    if (rows) {
        frame = RenderFrame(*rows, job.settings, request);
        // A file broken below the rows the frame needed fails as it does
        // when decoded whole.
        if (!rows->Finish()) {
            out.failure = DecodeFailure(job.path, rows->Error());
            return out;
        }
    } else {
        claim.Resize(RenderClaim(header, request, false, filtered)); // decoded whole after all
        const DecodedImage decoded = DecodeSource(source, decodeTarget, &out.failure);
        if (!decoded.ok()) return out;
        if (decoded.sourceSize.isValid())
            request.sourceSize = UprightSize(decoded.sourceSize, header.orientation);
        frame = RenderFrame(decoded.image, job.settings, request);
    }
    // The source is closed and freed before anything is written, so that an
    // output may replace its own source.
    source.Close();
    claim.Release();
    out.OffsetX = frame.OffsetX;
    out.OffsetY = frame.OffsetY;
    if (!frame.ok()) {
        out.failure = Failed(FailureKind::CannotDraw, job.path, frame.error);
        return out;
    }
    // The modes make the icon at the frame's size, as original size does.
    out.iconSize =
        !rules || size.originalSize ? frame.image.size() : QSize(size.width, size.height);
    out.frame = std::move(frame.image);
    return out;
}

QByteArray EncodeOutput(const QImage& frame, int formatIndex, const EncoderSettings& settings,
                        QSize iconSize, ConvertFailure* failure, const PhotoInfo& info) {
    ConvertFailure result;
    QByteArray bytes;
    const OutputFormat* output = FindOutput(formatIndex);
    if (!output) {
        result = FailedFor(FailureKind::NoOutputFormat, {}, "FailNoSuchOutputLng",
                           {QString::number(formatIndex)});
    } else if (frame.isNull()) {
        result =
            Failed(FailureKind::CannotEncode, {}, QStringLiteral("there is no picture to write"));
    } else {
        EncoderParameters jpeg, tiff;
        EncodeRequest request;
        request.parameters = ParameterSetFor(formatIndex, settings, jpeg, tiff);
        request.pngCompressionLevel = settings.pngCompressionLevel;
        request.iconSize = iconSize;
        const InfoRoute route = info.empty() ? InfoRoute::None : output->format->infoRoute;
        if (route == InfoRoute::Encoder) {
            PhotoInfoBlocks blocks = PhotoInfoBlocksFor(info, frame.size());
            request.exif = std::move(blocks.exif);
            request.xmp = std::move(blocks.xmp);
        }
        QString reason;
        bytes = EncodeFrame(frame, *output->format, request, &reason);
        if (bytes.isEmpty())
            result = Failed(FailureKind::CannotEncode, {}, reason);
        else if (route == InfoRoute::Rewrite)
            EmbedPhotoInfo(bytes, info, frame.size());
    }
    if (failure) *failure = result;
    return bytes;
}

bool SameEncoding(int formatIndex, const EncoderSettings& a, const EncoderSettings& b) {
    EncoderParameters jpegA, tiffA, jpegB, tiffB;
    const EncoderParameters* pa = ParameterSetFor(formatIndex, a, jpegA, tiffA);
    const EncoderParameters* pb = ParameterSetFor(formatIndex, b, jpegB, tiffB);
    if (a.pngCompressionLevel != b.pngCompressionLevel) return false;
    if (!pa || !pb) return pa == pb;
    return *pa == *pb;
}

ConvertFailure WriteOutput(const QString& path, const QByteArray& bytes) {
    QString error;
    int systemError = 0;
    if (WriteFileAtomically(path, bytes, &error, &systemError)) return {};
    ConvertFailure failure = Failed(FailureKind::CannotWrite, path, error);
    failure.systemError = systemError;
    return failure;
}

ConvertFailure PlaceOutput(Placing placing, const QString& path, const QByteArray& bytes,
                           QString* written) {
    if (placing == Placing::Replace) {
        if (written) *written = path;
        return WriteOutput(path, bytes);
    }
    QString error;
    int systemError = 0;
    std::function<QString()> another;
    if (placing == Placing::Numbered) another = [path] { return NewNumberedName(path); };
    const QString first = placing == Placing::Numbered ? NewNumberedName(path) : path;
    if (WriteNewFile(first, bytes, another, written, &error, &systemError)) return {};
    ConvertFailure failure = Failed(FailureKind::CannotWrite, first, error);
    failure.systemError = systemError;
    return failure;
}

std::optional<FileTime> KeptTime(KeepDates keep, const SourceFacts& facts) {
    if (keep == KeepDates::Off) return std::nullopt;
    const PhotoFacts& photo = facts.photo;
    if (keep == KeepDates::Capture && photo.HasCaptureTime()) {
        // The camera's clock with its offset from UTC where the photo says
        // it; without one, the clock is taken to have shown this computer's
        // time zone.
        QDateTime at = photo.offsetSeconds
                           ? QDateTime(photo.date, photo.time, QTimeZone(*photo.offsetSeconds))
                           : QDateTime(photo.date, photo.time, Qt::LocalTime);
        if (!at.isValid()) at = QDateTime(photo.date, photo.time, Qt::UTC);
        return FileTime{at.toSecsSinceEpoch(), photo.nanoseconds};
    }
    return facts.modified;
}

bool ReadsSourceFacts(const JobParams& job) {
    const NameNeeds needs = NeedsOf(job.naming);
    return needs.photo || needs.date || job.keepDates != KeepDates::Off;
}

ConvertFailure KeepOutputDate(const QString& path, const std::optional<FileTime>& time) {
    if (!time) return {};
    const int error = SetModificationTime(QFile::encodeName(path), *time);
    if (error == 0) return {};
    return FailedFor(FailureKind::CannotWrite, path, "FailKeepDateLng", {qt_error_string(error)});
}

ConvertFailure SaveOutput(const QImage& frame, int formatIndex, const QString& path,
                          const EncoderSettings& settings, QSize iconSize, const PhotoInfo& info) {
    ConvertFailure failure;
    const QByteArray bytes = EncodeOutput(frame, formatIndex, settings, iconSize, &failure, info);
    if (failure.failed()) return failure;
    return WriteOutput(path, bytes);
}

ConvertFailure SaveRendered(const RenderedRow& row, const QString& path,
                            const EncoderSettings& settings) {
    if (row.failure.failed()) return row.failure;
    const ConvertFailure failure =
        SaveOutput(row.frame, row.formatIndex, path, settings, row.iconSize, row.info);
    if (failure.failed()) return failure;
    return KeepOutputDate(path, row.keepTime);
}

ConvertFailure ConvertImage(const RowJob& job, const QString& outputPath,
                            const EncoderSettings& settings, MemoryBudget* budget) {
    return SaveRendered(RenderRow(job, budget), outputPath, settings);
}

} // namespace pixolt
