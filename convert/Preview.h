#pragma once

#include "convert/ConvertFailure.h"
#include "convert/TargetSize.h"
#include "imageops/ApplyEdits.h"
#include "imageops/RowSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace pixolt {

// The preview's part of an image's road: the source opened once and decoded
// small, then the same edit stage as the conversion (ApplyEdits) on a frame
// of preview size, stopping before the encoder.

// The preview's source: the file decoded for a preview box (shrunk on load
// to no less than the frame it is shown in; see DecodePreviewDevice),
// as stored, with the orientation that stands it upright and its full
// upright size. The slow half of the preview, safe on any thread; kept while
// a row stays selected, so that turns and filters only draw again.
struct PreviewSource {
    QImage image;
    QSize fullSize;
    int orientation = 1;
};
PreviewSource LoadPreviewSource(const QString& path, QSize box, bool autoOrient,
                                ConvertFailure* failure = nullptr);

// The fast half: the preview frame of `source` for a WindowWidth x
// WindowHeight box through the row's edits up to `upTo`: by default as the
// main window shows it, turned and filtered, without the watermark, which
// only the output carries. The row's offsets are set for that frame. Null,
// with the failure, when there is no frame.
QImage DrawPreview(const PreviewSource& source, const QString& path, qint32 WindowWidth,
                   qint32 WindowHeight, RowSettings& row, ConvertFailure* failure = nullptr,
                   EditStage upTo = EditStage::Filter);

// The preview of the output as the job sizes it: `size` applied to the
// source's full upright size (fill's crop, pad's border and its colour, the
// attention anchor's choice made on the preview's picture), that whole
// frame scaled down to fit the box on both sides (never enlarged), through
// the row's edits up to `upTo`. The frame has the output's proportions and
// the placement scaled with it. The row's offsets are set for that frame.
// Null, with the failure, when the job gives the source no output.
QImage DrawSizedPreview(const PreviewSource& source, const QString& path, QSize box,
                        const SizeRules& size, RowSettings& row, ConvertFailure* failure = nullptr,
                        EditStage upTo = EditStage::Filter);

// The edit stage's request for that preview, and the target it comes from;
// exposed so that a caller can tell where the picture lies in the frame.
struct SizedPreviewRequest {
    TargetSizeResult target; // of the output at full size
    FrameRequest frame;      // of the preview
};
SizedPreviewRequest SizedPreviewFrame(QSize fullSize, int orientation, QSize box,
                                      const SizeRules& size);

// The preview in one call: the file stood upright by its EXIF orientation,
// at preview size through the row's edits up to `upTo`. Null, with the
// failure, when the file gives no picture.
// With `autoOrient` off the picture is shown as stored, as the job then writes it.
QImage PreviewImage(const QString& path, qint32 WindowWidth, qint32 WindowHeight, RowSettings& row,
                    ConvertFailure* failure = nullptr, bool autoOrient = true,
                    EditStage upTo = EditStage::Filter);

// Renders the file at preview size with the row's orientation alone (no
// filter, no watermark: the watermark dialog draws the text being edited on
// it): the frame is PreviewFrameSize of the source for a WindowWidth x
// WindowHeight box, turned on its side for a quarter turn. The row's OffsetX
// and OffsetY are set for that frame. The file is opened once and decoded
// with shrink-on-load for the box, then resampled once. Null, with the
// failure, when the file cannot be read or gives no frame.
QImage RotateImageWindow(const QString& PathImage, qint32 WindowWidth, qint32 WindowHeight,
                         RowSettings& row, ConvertFailure* failure = nullptr,
                         bool autoOrient = true);

// The frame of a thumbnail: `source` fitted into a `box` x `box` square by its
// longer side, never enlarged, each side at least one pixel. Empty for a
// source of no size or a box of none.
QSize ThumbnailFrameSize(QSize source, int box);

// A thumbnail of `source`: its picture through the row's edits up to `upTo`
// (by default all of them, the watermark too, which scales against the
// thumbnail as against an output of that size), fitted into `box` x `box`
// (a quarter turn turns the fitted frame). Null, with the failure, when there
// is no frame.
QImage DrawThumbnail(const PreviewSource& source, const QString& path, int box,
                     const RowSettings& row, ConvertFailure* failure = nullptr,
                     EditStage upTo = EditStage::All);

} // namespace pixolt
