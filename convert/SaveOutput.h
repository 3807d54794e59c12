#pragma once

#include "imaging/EncoderParameters.h"
#include "imaging/EncoderSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace pixolt {

// The JPEG and TIFF parameter sets of a run. Refilled from the settings at
// the start and before every write over an existing file or under a numbered
// name; a TIFF choice outside 0 to 4 keeps the value the set held.
struct ParameterSets {
    EncoderParameters jpeg;
    EncoderParameters tiff;
    void Build(const EncoderSettings& settings);
};

// The bytes of `frame` in output format `formatIndex` (0 to 7); `iconSize` is
// the size an icon output is made for. Empty, with the reason in `error`,
// when the picture cannot be encoded. Safe to call from several threads.
QByteArray EncodeOutput(const QImage& frame, int formatIndex, const ParameterSets& sets,
                        QSize iconSize, QString* error);

// Whether format `formatIndex` comes out the same with sets `a` and `b`.
bool SameEncoding(int formatIndex, const ParameterSets& a, const ParameterSets& b);

// Writes `frame` in output format `formatIndex` (0 to 7) to `path` through a
// temporary file that replaces the target only once it is complete, so a
// failed write never leaves a broken file and never harms the file it was to
// replace. `iconSize` is the size an icon output is made for. Returns an empty
// text on success, otherwise the reason.
QString SaveOutput(const QImage& frame, int formatIndex, const QString& path,
                   const ParameterSets& sets, QSize iconSize);

} // namespace pixolt
