#pragma once

// An animated source's road: how many frames it has, whether the row's
// output keeps them, every frame through the row's edits, and the encoding
// of the frames. RenderRow and the encode stage call it; a still source, a
// still output and the first-frame-only choice take the still road.

#include "convert/ConvertImage.h"
#include "imageops/ApplyEdits.h"
#include "imaging/Animation.h"

namespace pixolt {

// The animation of an opened source as the row sees it: read for a GIF or
// WebP source unless the job takes first frames only (one frame then). Sets
// `out.frames`, and `out.failure` for an animation beyond the frame limit or
// that cannot be read.
AnimationInfo ProbeAnimation(const RowJob& job, OpenedSource& source, RenderedOutput& out);

// Whether the row's output (format number `formatIndex`) keeps the frames.
bool KeepsAnimation(const AnimationInfo& info, int formatIndex);

// About how many bytes rendering the animation into `target` frames holds
// at its peak: the decoder's canvas and every rendered frame.
qint64 AnimationMemory(const AnimationInfo& info, QSize target);

// Every frame drawn by the one edit stage with the same request, so the
// same weights resample each; a placement chosen from the picture (fill's
// attention) is chosen on the first frame and kept for all, so the frames
// do not jump. Gives the first frame's result (null with the reason on
// failure) and the frames in `out.animation`. A cut after whole frames is
// no failure: `out.frames` notes it.
RenderedFrame RenderAnimationFrames(OpenedSource& source, const RowSettings& row,
                                    const FrameRequest& request, RenderedOutput& out);

// The bytes of a rendered row: its frames where it has them (GIF, or WebP
// at the job's quality), else its one picture (EncodeOutput).
QByteArray EncodeRow(const RenderedRow& row, const EncoderSettings& settings,
                     ConvertFailure* failure);
// The same for one output of a row, with the row's photo information. The
// frames of an animation are written at the job's quality: a byte limit
// searches a still picture's quality only. A WebP animation's second
// encode, where it has one, may run on an idle thread of `helpers`.
QByteArray EncodeRow(const RenderedOutput& output, const PhotoInfo& info,
                     const EncoderSettings& settings, ConvertFailure* failure,
                     EncodeOutcome* outcome = nullptr, QThreadPool* helpers = nullptr);

} // namespace pixolt
