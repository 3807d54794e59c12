#pragma once

#include "imageops/RowSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace pixolt {

// The text's alpha for a transparency step (1 to 50, shown as twice the step
// in percent): 255 - round(step * 2.55 * 2), rounded half to even, of which
// only the low 8 bits count. Worked in whole numbers (step * 51 / 10), so
// that the halves land exactly: 1 -> 250, 5 -> 229, 25 -> 127, 50 -> 0.
int WatermarkAlpha(qint32 TransparentText);

// Draws `Text` on `IMG` in place and returns it: the font family `FontName`
// from the installed fonts (an unknown family is replaced by the platform's
// font matching, fontconfig's default sans-serif on Linux), regular style,
// em size `FontSize` in pixels; the colour `Color` (red in the lowest byte,
// then green, then blue) with the alpha of WatermarkAlpha; antialiased. The
// top-left corner of the text's layout box lies at (X, Y); the text is
// left-aligned, never wrapped, and breaks only at its own line breaks (CR LF,
// LF or CR). A size below 1 pixel draws nothing. Safe to call from any
// thread on an image no other thread touches.
QImage& DrawText(const QString& Text, QImage& IMG, qint32 Color, const QString& FontName,
                 qint32 FontSize, qint32 TransparentText, double X, double Y);

// Where and how large the watermark lands on the output.
struct WatermarkPlacement {
    qint32 fontSize = 0; // round(WatermarkFontSize * rx), halves to even
    double x = 0.0;      // WatermarkX * rx
    double y = 0.0;      // WatermarkY * ry
};

// The watermark of the row scaled from its reference picture to the output:
// rx and ry are the source's width and height over the reference's in
// original-size mode, and otherwise the numbers typed in the width and height
// fields over the reference's (as typed, even when keeping proportions or a
// fixed height makes the output differ). Ratios in extended precision.
// Nothing when the row has no watermark or no usable reference size.
std::optional<WatermarkPlacement> WatermarkScale(const RowSettings& row, QSize sourceSize,
                                                 qint32 widthField, qint32 heightField,
                                                 bool originalSize);

// The conversion's watermark step: draws the row's watermark on the canvas,
// placed by WatermarkScale, in output orientation. `sourceSize` is the
// source's full size (not a smaller decode of it).
void WatermarkStep(const RowSettings& row, QSize sourceSize, qint32 widthField, qint32 heightField,
                   bool originalSize, QImage& canvas);

} // namespace pixolt
