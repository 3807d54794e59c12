#include "convert/ConvertImage.h"

#include "convert/Animation.h"
#include "imageops/Orientation.h"
#include "imageops/RenderFrame.h"
#include "imaging/DecodeSupport.h"
#include "imaging/Encode.h"
#include "imaging/EncodeQuality.h"
#include "imaging/Formats.h"
#include "imaging/RegularFile.h"
#include "imaging/SaveFile.h"
#include "platform/FreeMemory.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <map>
#include <tuple>

namespace pixolt {

namespace {

// The members left out of the braces keep their defaults, so systemError starts at 0 and a caller
// that has an error number sets it afterwards.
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
    // Both sets are filled whatever the format, and the choice is made afterwards. The result may
    // point into the caller's `jpeg` or `tiff`, so these must live as long as the pointer is used.
    ParamJPEG(jpeg, settings.jpegQuality);
    ParamTIFF(tiff, settings.tiffCompression);
    return ParametersFor(formatIndex, jpeg, tiff);
}

// The header as a job sees it: upright, or as stored when the job leaves
// the EXIF orientation alone.
ImageHeader AsOriented(const ImageHeader& header, bool autoOrient) {
    if (autoOrient) return header;
    // Size and orientation have to change together. A photo stored 4000 x 3000 on its side reads
    // 3000 x 4000 upright; here it becomes 4000 x 3000 and upright, so later steps neither swap
    // its sides nor turn it.
    ImageHeader stored = header;
    stored.size = header.StoredSize();
    stored.orientation = kUpright;
    return stored;
}

} // namespace

// Defined here because the header only declares QFile, and the unique_ptr needs the complete type
// to destroy it.
OpenedSource::OpenedSource() = default;
OpenedSource::~OpenedSource() = default;

// Needs an open file: after Close there is nothing to point at. The reference is good until Close
// or the next OpenSource on this object.
QIODevice& OpenedSource::Rewound() {
    file_->seek(0);
    return *file_;
}

void OpenedSource::Close() {
    // Destroying the QFile closes its handle. Path, header and format stay readable.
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

namespace {

// The output format a job's format number gives for a source, or why there is none.
int OutputFormatFor(const QString& path, int formatIndex, ConvertFailure* failure) {
    const int number = formatIndex == kSourceFormatIndex ? FormatFromExtension(path) : formatIndex;
    if (FindOutput(number)) return number;
    *failure = FailedFor(FailureKind::NoOutputFormat, path, "FailNoSuchOutputLng",
                         {QString::number(formatIndex)});
    if (formatIndex == kSourceFormatIndex) {
        // A format the program reads but cannot write is named by its label.
        const ImageFormat* own = FormatOfFileName(path);
        *failure = own && !own->encode
                       ? FailedFor(FailureKind::NoOutputFormat, path, "FailOnlyReadLng",
                                   {QString::fromLatin1(own->label)})
                       : FailedFor(FailureKind::NoOutputFormat, path, "FailExtensionLng");
    }
    return number;
}

// Whether the source's own bytes could stand for an output: the same format
// and pixels as stored, nothing drawn on them, and all of the photo
// information kept.
bool SourceMayStand(const RowJob& job, const OpenedSource& source, const ImageHeader& header,
                    const RenderedOutput& output) {
    const RowSettings& e = job.settings;
    const OutputFormat* format = FindOutput(output.formatIndex);
    return format && format->format == source.Format() && header.orientation == kUpright &&
           output.frame.size() == header.size && e.Angle % 360 == 0 && e.FlipScaleY == 0 &&
           e.MirrorScaleX == 0 && e.Filter == 0 && e.WatermarkText.isEmpty() &&
           e.LogoFile.isEmpty() && !job.job.stripInfo && !job.job.stripLocation;
}

// How one output's frame is drawn from a picture of the header's size: the
// target, where the picture lands in it, and what the watermark scales
// against (the fields, or the box of fit, fill and pad; a mode without
// either scales it against the output's own size).
// The size an icon output is made for: the fields, or the frame's own size
// in the modes and with original size.
QSize IconSizeFor(const SizeRules& size, QSize frame) {
    return size.mode != SizeMode::Rules || size.originalSize ? frame
                                                             : QSize(size.width, size.height);
}

FrameRequest RequestFor(const SizeRules& size, const TargetSizeResult& target,
                        const ImageHeader& header) {
    const bool rules = size.mode == SizeMode::Rules;
    FrameRequest request;
    request.target = target.size;
    request.placement = target.placement;
    request.attention = size.mode == SizeMode::Fill && size.anchor == Anchor::Attention;
    if (size.mode == SizeMode::Pad) request.background = size.padColor;
    request.sourceSize = header.size;
    request.sourceOrientation = header.orientation;
    request.originalSize = rules && size.originalSize;
    const bool fields = rules || UsesBox(size.mode);
    request.widthField = fields ? size.width : target.size.width();
    request.heightField = fields ? size.height : target.size.height();
    return request;
}

RenderedRow RenderSingle(const RowJob& job, MemoryBudget* budget);

// A set of an animated source: each output rendered as the job's single
// output would be, one after the other, into `out` (the formats, the
// facts and the photo information already known).
RenderedRow RenderSetOneByOne(const RowJob& job, MemoryBudget* budget, RenderedRow out) {
    for (size_t k = 0; k <= job.job.also.size(); ++k) {
        RenderedOutput& target = k == 0 ? out : out.also[k - 1];
        if (target.failure.failed()) continue;
        RowJob one = job;
        one.job.also.clear();
        if (k > 0) {
            one.job.size = job.job.also[k - 1].size;
            one.job.formatIndex = job.job.also[k - 1].formatIndex;
        }
        RenderedRow made = RenderSingle(one, budget);
        if (k == 0) {
            out.OffsetX = made.OffsetX;
            out.OffsetY = made.OffsetY;
        }
        target = std::move(static_cast<RenderedOutput&>(made));
    }
    return out;
}

// A set: every output's format and size, one decode for the largest, and a
// drawing for each size asked for.
RenderedRow RenderSet(const RowJob& job, MemoryBudget* budget, QThreadPool* helpers) {
    RenderedRow out;
    out.OffsetX = job.settings.OffsetX;
    out.OffsetY = job.settings.OffsetY;
    if (!job.job.problem.empty()) {
        out.failure = FailedFor(FailureKind::BadParameters, job.path, job.job.problem);
        return out;
    }
    out.also.resize(job.job.also.size());
    std::vector<RenderedOutput*> outputs{&out};
    std::vector<const SizeRules*> rules{&job.job.size};
    std::vector<int> asked{job.job.formatIndex};
    for (size_t k = 0; k < out.also.size(); ++k) {
        outputs.push_back(&out.also[k]);
        rules.push_back(&job.job.also[k].size);
        asked.push_back(job.job.also[k].formatIndex);
    }
    bool anyFormat = false;
    for (size_t k = 0; k < outputs.size(); ++k) {
        outputs[k]->formatIndex = OutputFormatFor(job.path, asked[k], &outputs[k]->failure);
        anyFormat = anyFormat || !outputs[k]->failure.failed();
    }
    if (!anyFormat) return out;

    OpenedSource source;
    const ConvertFailure opened = OpenSource(job.path, source);
    if (opened.failed()) {
        out.also.clear();
        out.failure = opened;
        return out;
    }
    // Read now: by the time the row is named and written, an earlier row's
    // output may have replaced the source.
    if (ReadsSourceFacts(job.job)) {
        const NameNeeds needs = NeedsOf(job.job.naming);
        out.facts =
            ReadSourceFacts(job.path, needs.photo || job.job.keepDates == KeepDates::Capture);
        out.keepTime = KeptTime(job.job.keepDates, *out.facts);
    }
    bool anyInfo = false;
    for (const RenderedOutput* o : outputs)
        anyInfo = anyInfo || (!o->failure.failed() &&
                              FindOutput(o->formatIndex)->format->infoRoute != InfoRoute::None);
    if (!job.job.stripInfo && anyInfo) out.info = ReadPhotoInfo(job.path, job.job.stripLocation);
    const ImageHeader header = AsOriented(source.Header(), job.job.autoOrient);

    // An animated source: an output that keeps its frames is drawn frame by
    // frame at its own size, so each output takes the single output's road
    // (a decode of its own); still outputs share one decode of the first
    // frame and note what they left out.
    RenderedOutput probe;
    probe.formatIndex = out.formatIndex;
    const AnimationInfo animation = ProbeAnimation(job, source, probe);
    if (probe.failure.failed()) {
        out.also.clear();
        out.failure = probe.failure;
        return out;
    }
    bool anyAnimated = false;
    for (const RenderedOutput* o : outputs)
        anyAnimated =
            anyAnimated || (!o->failure.failed() && KeepsAnimation(animation, o->formatIndex));
    if (anyAnimated) {
        source.Close();
        return RenderSetOneByOne(job, budget, std::move(out));
    }
    for (RenderedOutput* o : outputs) {
        o->frames = probe.frames;
        o->frames.written = 1;
    }

    std::vector<TargetSizeResult> sized(outputs.size());
    std::vector<QSize> targets(outputs.size());
    std::vector<QSize> drawn(outputs.size());
    for (size_t k = 0; k < outputs.size(); ++k) {
        if (outputs[k]->failure.failed()) continue;
        sized[k] = TargetSize(*rules[k], header.size);
        const TargetSizeResult& target = sized[k];
        if (target.ok()) {
            targets[k] = target.size;
            // Fill's picture covers the frame and is cropped, pad's is the
            // fitted part inside the border: the decode is for that size.
            drawn[k] = target.placement.size();
        } else {
            outputs[k]->failure =
                FailedFor(FailureKind::TargetSize, job.path, target.errorKey, target.errorArgs);
        }
    }
    const QSize largest = SetDecodeTarget(drawn);
    if (largest.isEmpty()) return out;

    // The whole decoded picture, and each size's frame with the filter's copy.
    qint64 frameBytes = 0;
    std::vector<QSize> distinct;
    for (const QSize t : targets)
        if (!t.isEmpty() && std::find(distinct.begin(), distinct.end(), t) == distinct.end()) {
            distinct.push_back(t);
            frameBytes += 2 * qint64(t.width()) * t.height() * 4;
        }
    const qint64 claimBytes = DecodeMemoryEstimate(header, largest) + frameBytes;
    MemoryBudget::Claim claim(budget, claimBytes);
    if (budget && claimBytes > budget->Capacity()) ReturnFreeMemory();

    // A row stream is read once, and every output needs the whole picture:
    // the source is decoded whole, shrunk on load for the largest output.
    const QSize decodeTarget = SwapsSides(header.orientation) ? largest.transposed() : largest;
    ConvertFailure decodeFailure;
    const DecodedImage decoded = DecodeSource(source, decodeTarget, &decodeFailure);
    if (!decoded.ok()) {
        out.also.clear();
        out.failure = decodeFailure;
        return out;
    }
    const QSize sourceSize = decoded.sourceSize.isValid()
                                 ? UprightSize(decoded.sourceSize, header.orientation)
                                 : header.size;

    // Outputs of one size share a drawing where the picture lands alike and
    // the watermark scales alike.
    using FrameKey = std::tuple<int, int, int, int, int, int, bool, bool, QRgb, qint32, qint32>;
    std::map<FrameKey, size_t> frameOf;
    std::vector<FrameRequest> requests;
    std::vector<size_t> drawing(outputs.size());
    for (size_t k = 0; k < outputs.size(); ++k) {
        if (targets[k].isEmpty()) continue;
        FrameRequest request = RequestFor(*rules[k], sized[k], header);
        request.sourceSize = sourceSize;
        const QRect& at = request.placement;
        const FrameKey key{request.target.width(),
                           request.target.height(),
                           at.x(),
                           at.y(),
                           at.width(),
                           at.height(),
                           request.originalSize,
                           request.attention,
                           request.background,
                           request.widthField,
                           request.heightField};
        const auto [it, added] = frameOf.emplace(key, requests.size());
        if (added) requests.push_back(request);
        drawing[k] = it->second;
    }
    std::vector<RenderedFrame> frames(requests.size());
    SpreadWork(helpers, int(requests.size()), [&](int i) {
        frames[size_t(i)] = RenderFrame(decoded.image, job.settings, requests[size_t(i)]);
    });
    for (size_t k = 0; k < outputs.size(); ++k) {
        if (targets[k].isEmpty()) continue;
        const RenderedFrame& frame = frames[drawing[k]];
        if (k == 0) {
            out.OffsetX = frame.OffsetX;
            out.OffsetY = frame.OffsetY;
        }
        if (!frame.ok()) {
            outputs[k]->failure = Failed(FailureKind::CannotDraw, job.path, frame.error);
            continue;
        }
        outputs[k]->iconSize = IconSizeFor(*rules[k], frame.image.size());
        outputs[k]->frame = frame.image;
        if (SourceMayStand(job, source, source.Header(), *outputs[k]))
            outputs[k]->sameAsSource = job.path;
    }
    source.Close();
    claim.Release();
    return out;
}

} // namespace

RenderedRow RenderRow(const RowJob& job, MemoryBudget* budget, QThreadPool* helpers) {
    if (!job.job.also.empty()) return RenderSet(job, budget, helpers);
    return RenderSingle(job, budget);
}

namespace {

// The job's one output: the single output's road.
RenderedRow RenderSingle(const RowJob& job, MemoryBudget* budget) {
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
    const AnimationInfo animation = ProbeAnimation(job, source, out);
    if (out.failure.failed()) return out;
    const bool animated = KeepsAnimation(animation, out.formatIndex);

    // The decoder makes the stored picture: for one on its side, the target
    // is turned with it, so shrink-on-load keeps the same margin.
    const QSize decodeTarget = SwapsSides(header.orientation) ? drawnSize.transposed() : drawnSize;
    FrameRequest request = RequestFor(job.job.size, target, header);
    const bool filtered = job.settings.Filter != 0;
    // An animation holds its frames and the frame drawn; a still picture its
    // rows (or the whole decode) and its frames.
    const qint64 frameBytes = qint64(target.size.width()) * target.size.height() * 4;
    const qint64 claimBytes =
        animated ? AnimationMemory(animation, target.size) + frameBytes
                 : RenderClaim(header, request, source.Format()->openRows != nullptr, filtered);
    MemoryBudget::Claim claim(budget, claimBytes);
    // Alone with a picture larger than the budget: what the allocator keeps
    // from earlier pictures goes back first.
    if (budget && claimBytes > budget->Capacity()) ReturnFreeMemory();
    RenderedFrame frame;
    std::unique_ptr<RowStream> rows;
    if (!animated && source.Format()->openRows) {
        // Rows go straight from the decoder into the resampler; a file
        // without a stream (no error) is decoded whole.
        DecodeError error;
        rows = source.Format()->openRows(source.Rewound(), decodeTarget, &error);
        if (!rows && error.failed()) {
            out.failure = DecodeFailure(job.path, error);
            return out;
        }
    }
    if (animated) {
        frame = RenderAnimationFrames(source, job.settings, request, out);
        if (out.failure.failed()) return out;
    } else if (rows) {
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
    out.iconSize = IconSizeFor(job.job.size, frame.image.size());
    out.frame = std::move(frame.image);
    if (SourceMayStand(job, source, source.Header(), out)) out.sameAsSource = job.path;
    return out;
}

QByteArray EncodeOnce(const QImage& frame, int formatIndex, const EncoderSettings& settings,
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

} // namespace

QByteArray EncodeOutput(const QImage& frame, int formatIndex, const EncoderSettings& settings,
                        QSize iconSize, ConvertFailure* failure, const PhotoInfo& info,
                        EncodeOutcome* outcome) {
    EncodeOutcome done;
    done.encodes = 1;
    const OutputFormat* output = FindOutput(formatIndex);
    QByteArray bytes;
    if (settings.maxBytes > 0 && output && output->format->parameters == ParameterSet::Jpeg &&
        !frame.isNull()) {
        // The photo information counts: every encoding searched is the whole file.
        ConvertFailure encodeFailure;
        const QualityFit fit = FitQuality(
            settings.maxBytes, QualityScaleOf(output->format->name, settings.jpegQuality),
            [&](int quality, QString* error) {
                EncoderSettings at = settings;
                at.jpegQuality = quality;
                QByteArray b = EncodeOnce(frame, formatIndex, at, iconSize, &encodeFailure, info);
                if (b.isEmpty()) *error = encodeFailure.detail;
                return b;
            });
        if (failure) *failure = fit.bytes.isEmpty() ? encodeFailure : ConvertFailure();
        done.quality = fit.quality;
        done.encodes = fit.encodes;
        bytes = fit.bytes;
    } else {
        bytes = EncodeOnce(frame, formatIndex, settings, iconSize, failure, info);
    }
    done.limitMissed =
        settings.maxBytes > 0 && !bytes.isEmpty() && bytes.size() > settings.maxBytes;
    if (outcome) *outcome = done;
    return bytes;
}

void EncodeRendered(RenderedOutput& output, const EncoderSettings& settings, const PhotoInfo& info,
                    QThreadPool* helpers) {
    output.encoded =
        EncodeRow(output, info, settings, &output.encodeFailure, &output.outcome, helpers);
    output.encodedWith = settings;
    output.frameSize = output.frame.size();
    output.frame = QImage(); // only the bytes wait for the write
    output.animation.reset();
    if (settings.keepIfSmaller && !output.sameAsSource.isEmpty() && !output.encoded.isEmpty()) {
        QFile file(output.sameAsSource);
        // Only a source with fewer bytes is read.
        if (file.open(QIODevice::ReadOnly) && file.size() < output.encoded.size()) {
            const QByteArray own = file.readAll();
            if (own.size() == file.size() && !own.isEmpty()) {
                output.encoded = own;
                output.outcome.keptSource = true;
                output.outcome.limitMissed =
                    settings.maxBytes > 0 && own.size() > settings.maxBytes;
            }
        }
    }
}

bool SameEncoding(int formatIndex, const EncoderSettings& a, const EncoderSettings& b) {
    if (a.maxBytes != b.maxBytes || a.keepIfSmaller != b.keepIfSmaller) return false;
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
        // Set before the write, so the name is filled in even when the write fails.
        if (written) *written = path;
        return WriteOutput(path, bytes);
    }
    QString error;
    int systemError = 0;
    std::function<QString()> another;
    // Gives a further name should the first be taken between choosing and writing. It numbers from
    // the original `path`, held by copy, and stays empty for Placing::New, where a taken name has
    // to fail.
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
    // Returning before the write leaves a file already at `path` untouched when encoding fails.
    if (failure.failed()) return failure;
    return WriteOutput(path, bytes);
}

ConvertFailure SaveRendered(const RenderedRow& row, const QString& path,
                            const EncoderSettings& settings) {
    if (row.failure.failed()) return row.failure;
    RenderedOutput first = row;
    EncodeRendered(first, settings, row.info);
    if (first.encodeFailure.failed()) return first.encodeFailure;
    const ConvertFailure failure = WriteOutput(path, first.encoded);
    if (failure.failed()) return failure;
    return KeepOutputDate(path, row.keepTime);
}

ConvertFailure ConvertImage(const RowJob& job, const QString& outputPath,
                            const EncoderSettings& settings, MemoryBudget* budget) {
    // RenderRow has closed the source by the time anything is written, so `outputPath` may be the
    // source itself. The rendered row lives until SaveRendered returns.
    return SaveRendered(RenderRow(job, budget), outputPath, settings);
}

} // namespace pixolt
