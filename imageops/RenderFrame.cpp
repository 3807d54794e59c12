#include "imageops/RenderFrame.h"

namespace pixolt {

RenderedFrame RenderFrame(const QImage& source, const RowSettings& row,
                          const FrameRequest& request) {
    return ApplyEdits(source, {row, request}, EditStage::All);
}

RenderedFrame RenderFrame(RowStream& source, const RowSettings& row, const FrameRequest& request) {
    return ApplyEdits(source, {row, request}, EditStage::All);
}

} // namespace pixolt
