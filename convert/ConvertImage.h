#pragma once

#include "convert/ConvertFailure.h"
#include "convert/MemoryBudget.h"
#include "convert/OutputNaming.h"
#include "convert/OutputSet.h"
#include "convert/TargetSize.h"
#include "imageops/RowSettings.h"
#include "imaging/Animation.h"
#include "imaging/Decode.h"
#include "imaging/EncoderSettings.h"
#include "imaging/PhotoInfo.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QFile;
class QIODevice;
class QThreadPool;

namespace pixolt {

struct ImageFormat;

// One image's road, in stages that share one opened source: open (the header
// read from the opened file), render (decode, shrunk on load or streamed row
// by row, orientation, filter, watermark), encode, write. ConvertImage runs
// them all; the preview (convert/Preview.h) stops after the edits, and the
// batch run encodes ahead on its rendering threads and writes in row order.
// Each stage reports a typed failure, never prose to be parsed.

// Which time an output file gets: the time it was written, the source's
// modification time, or the photo's capture time (EXIF DateTimeOriginal;
// the source's modification time where there is none).
enum class KeepDates { Off, Modified, Capture };

// Everything a job says about one row's output, read when the row's
// rendering starts.
struct JobParams {
    SizeRules size;
    int formatIndex = 0; // an output format number, 8 each source's own format
    QString folder;
    NamingOptions naming;
    // Why no output can be made with these parameters (a catalogue key), if anything.
    std::string_view problem;
    // Stand each source upright by its EXIF orientation before the row's own
    // edits; off, the picture is taken as stored.
    bool autoOrient = true;
    // The output goes without the source's photo information (EXIF, XMP,
    // IPTC), or without only its location (the GPS fields).
    bool stripInfo = false;
    bool stripLocation = false;
    KeepDates keepDates = KeepDates::Off;
    // An animated source gives its first frame alone, as a still does.
    bool firstFrameOnly = false;
    // The set's further outputs, made from the same decode after the first
    // (the one above); empty: one output per source.
    std::vector<SetOutput> also;
    bool operator==(const JobParams&) const = default;
};

struct RowJob {
    QString path;         // the source file
    RowSettings settings; // the row's own edits
    JobParams job;
    // The source as a name template sees it ({name}, {folder}) where that is
    // not `path` (a source read through a link); empty: `path`.
    QString namedAs;
    // {n}: the source's number; 0: its row's place in the run, from 1.
    int number = 0;
};

// A source file, opened once for its header and its pixels.
class OpenedSource {
public:
    OpenedSource();
    ~OpenedSource();
    OpenedSource(const OpenedSource&) = delete;
    OpenedSource& operator=(const OpenedSource&) = delete;

    const QString& Path() const { return path_; }
    const ImageHeader& Header() const { return header_; }
    const ImageFormat* Format() const { return format_; }
    // The opened file at its start, for a decoder or a row stream.
    QIODevice& Rewound();
    // Closes the file, so that an output may replace it.
    void Close();

private:
    friend ConvertFailure OpenSource(const QString& path, OpenedSource& source);

    QString path_;
    std::unique_ptr<QFile> file_;
    const ImageFormat* format_ = nullptr;
    ImageHeader header_;
};

// Opens `path` and reads its header from the opened file.
ConvertFailure OpenSource(const QString& path, OpenedSource& source);

// The whole picture of an opened source as stored, decoded for `target`
// (the stored picture's, on its side where the header's orientation is;
// shrunk on load where the format can; an empty target decodes at full
// size). Null, with the failure, when it cannot be decoded.
DecodedImage DecodeSource(OpenedSource& source, QSize target, ConvertFailure* failure);

// What of an animated source its output holds: all `frames` whole frames,
// or the first alone (a still format, or the first frame only asked for);
// `cut` where the source ended inside a frame after those.
struct FramesWritten {
    int frames = 1;
    int written = 1;
    bool cut = false;
    bool Noted() const { return frames > 1 || cut; }
};

// How an output's bytes came about, beyond the settings it was asked with.
struct EncodeOutcome {
    int quality = 0;          // the quality searched under a byte limit; 0: none searched
    int encodes = 0;          // the encodes that took (1 without a search)
    bool limitMissed = false; // larger than the byte limit (even at the lowest quality)
    bool keptSource = false;  // the source's own bytes, fewer than the encoding's
};

// One output's picture, ready to be named and written.
struct RenderedOutput {
    QImage frame;           // null when the output failed
    int formatIndex = -1;   // the output format number, the own format already looked up
    QSize iconSize;         // the size an icon output is made for
    ConvertFailure failure; // why there is no frame
    // The output's bytes, encoded on the rendering thread with `encodedWith`
    // (or why that failed, told when the output comes to be written); the
    // frame is dropped once they are made.
    QByteArray encoded;
    ConvertFailure encodeFailure;
    EncoderSettings encodedWith;
    EncodeOutcome outcome;
    QSize frameSize; // of the picture encoded
    // The source, when its own bytes may stand for this output (the same
    // format and size, nothing drawn on it or taken out of its photo
    // information): with keep-if-smaller they do where they are fewer.
    QString sameAsSource;
    // An animated source's frames; the frames of an animated output (its
    // first also in `frame`), dropped once encoded.
    FramesWritten frames;
    std::shared_ptr<const Animation> animation;
};

// A row's pictures: its first output (the job's own), and those of the
// set's further outputs.
struct RenderedRow : RenderedOutput {
    qint32 OffsetX = 0; // the row's offsets for its target size
    qint32 OffsetY = 0;
    // The source's photo information the outputs keep; empty when the job
    // strips it or no output format holds any.
    PhotoInfo info;
    qint64 workNs = 0; // the time rendering and encoding took
    // What was read of the source for its names and its outputs' time (the
    // source may be replaced by an earlier row's output before this one is
    // named): read when the job's template or its dates need it.
    std::optional<SourceFacts> facts;
    // The time the output files get once written; none: the time of writing.
    std::optional<FileTime> keepTime;
    // One for each of the job's further outputs, in order; `failure` above
    // then concerns the first output alone. Left empty when the source
    // failed: `failure` is then the reason of every output.
    std::vector<RenderedOutput> also;
};

// The render stage for one row: the format, the source opened once (its
// size from the header), the target size, the decode (shrunk on load where
// the target allows it, streamed row by row where the format can), drawing,
// filter and watermark. Safe to run on any thread. With a budget, the decode
// waits until its estimated memory fits. The source is closed before it
// returns, so that an output may replace its own source.
//
// A set (the job's `also`) is decoded once, for the largest of its outputs,
// and each output drawn from that picture; outputs of the same size share
// one drawing, and the drawings run on free threads of `helpers` too.
RenderedRow RenderRow(const RowJob& job, MemoryBudget* budget = nullptr,
                      QThreadPool* helpers = nullptr);

// The encode stage: the bytes of `frame` in output format `formatIndex`;
// `iconSize` is the size an icon output is made for; `info` goes into the
// file where the format holds it (a block that cannot be written is left
// out, never failing the output). Empty, with the failure, when the picture
// cannot be encoded. Safe on any thread.
//
// With a byte limit in `settings`, a format with a quality is searched for
// the highest quality from the settings' own down that fits (FitQuality);
// `outcome` says which, and whether the limit was missed.
QByteArray EncodeOutput(const QImage& frame, int formatIndex, const EncoderSettings& settings,
                        QSize iconSize, ConvertFailure* failure, const PhotoInfo& info = {},
                        EncodeOutcome* outcome = nullptr);

// The encode stage of one rendered output, in place: its bytes (and with
// keep-if-smaller the source's own, where they are fewer), the outcome and
// the size; the frame is dropped. An animation's second encode, where it
// has one, may run on an idle thread of `helpers`.
void EncodeRendered(RenderedOutput& output, const EncoderSettings& settings, const PhotoInfo& info,
                    QThreadPool* helpers = nullptr);

// Whether output format `formatIndex` comes out the same with `a` and `b`.
bool SameEncoding(int formatIndex, const EncoderSettings& a, const EncoderSettings& b);

// The write stage, the one way an output reaches the disk: through a
// temporary file that replaces `path` only once complete, so a failed write
// never leaves a broken file and never harms the file it was to replace.
ConvertFailure WriteOutput(const QString& path, const QByteArray& bytes);

// How an output takes its name: over a file there, only where no file is
// (a file there, also one another process made meanwhile, fails the write
// with EEXIST), or under the first free numbered name after `path`.
enum class Placing { Replace, New, Numbered };

// The write stage with the placing; `written` gets the name written.
ConvertFailure PlaceOutput(Placing placing, const QString& path, const QByteArray& bytes,
                           QString* written);

// The time an output gets for `keep`, from what was read of its source.
std::optional<FileTime> KeptTime(KeepDates keep, const SourceFacts& facts);

// Whether the rendering of `job` reads the source's facts, and with them
// its photo's (for a template's date or camera, or the capture time).
bool ReadsSourceFacts(const JobParams& job);

// After the write: gives the output `path` the modification time `time`
// (nothing to do without one). A time that cannot be set fails the row with
// the reason, the file written.
ConvertFailure KeepOutputDate(const QString& path, const std::optional<FileTime>& time);

// Encodes and writes in one step.
ConvertFailure SaveOutput(const QImage& frame, int formatIndex, const QString& path,
                          const EncoderSettings& settings, QSize iconSize,
                          const PhotoInfo& info = {});

// Encodes and writes a rendered row, or gives back why it has no frame.
ConvertFailure SaveRendered(const RenderedRow& row, const QString& path,
                            const EncoderSettings& settings);

// The whole road for one image: open once, render, encode, and write to
// `outputPath`.
ConvertFailure ConvertImage(const RowJob& job, const QString& outputPath,
                            const EncoderSettings& settings, MemoryBudget* budget = nullptr);

} // namespace pixolt
