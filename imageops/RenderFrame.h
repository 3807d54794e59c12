#pragma once

#include "imageops/ApplyEdits.h"
#include "imageops/RowSettings.h"
#include "imaging/RowStream.h"

#include <QImage>

namespace pixolt {

// One row's output picture, before encoding: every edit of the row
// (ApplyEdits to the end), drawn into a frame of the target size. Changes
// nothing but its result, so the batch can render several rows at once on
// worker threads.
//
// No frame comes back for a null source or a target without area.
RenderedFrame RenderFrame(const QImage& source, const RowSettings& row,
                          const FrameRequest& request);

// The same from a source handed out row by row: the same pixels, without the
// whole source in memory where the orientation reads it from the top.
RenderedFrame RenderFrame(RowStream& source, const RowSettings& row, const FrameRequest& request);

} // namespace pixolt
