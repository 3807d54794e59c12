#include "imageops/Watermark.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>

#include <cmath>
#include <limits>

namespace pixolt {

namespace {

long double RoundHalfEven(long double v) {
    const long double down = std::floor(v);
    const long double rest = v - down;
    if (rest > 0.5L) return down + 1.0L;
    if (rest < 0.5L) return down;
    return std::fmod(down, 2.0L) == 0.0L ? down : down + 1.0L;
}

} // namespace

int WatermarkAlpha(qint32 TransparentText) {
    // step * 2.55 * 2 = step * 51 / 10; rounded half to even in whole numbers.
    const qint64 n = qint64(TransparentText) * 51;
    qint64 q = n / 10;
    qint64 r = n % 10;
    if (r < 0) { // floor division for negative steps
        q -= 1;
        r += 10;
    }
    if (r > 5 || (r == 5 && (q & 1) != 0)) ++q;
    return int((255 - q) & 0xff);
}

QImage& DrawText(const QString& Text, QImage& IMG, qint32 Color, const QString& FontName,
                 qint32 FontSize, qint32 TransparentText, double X, double Y) {
    if (IMG.isNull() || Text.isEmpty() || FontSize < 1 || !std::isfinite(X) || !std::isfinite(Y)) {
        return IMG;
    }
    QPainter painter(&IMG);
    if (!painter.isActive()) return IMG;

    QFont font(FontName);
    font.setPixelSize(FontSize);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setUnderline(false);
    font.setStyleStrategy(QFont::PreferAntialias);

    const quint32 c = quint32(Color);
    const QColor colour(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff),
                        WatermarkAlpha(TransparentText));

    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    painter.setPen(colour);

    QString text = Text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // An empty box anchored at (X, Y) with no clipping: the text starts at its
    // top-left corner and runs as far as it needs; without word wrapping it
    // breaks only at its own line breaks.
    painter.drawText(QRectF(X, Y, 0.0, 0.0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter.end();
    return IMG;
}

std::optional<WatermarkPlacement> WatermarkScale(const RowSettings& row, QSize sourceSize,
                                                 qint32 widthField, qint32 heightField,
                                                 bool originalSize) {
    if (row.WatermarkText.isEmpty()) return std::nullopt;
    // A watermark always comes with the size of the picture it was placed on;
    // without one there is nothing to scale from.
    if (row.WatermarkRefWidth <= 0 || row.WatermarkRefHeight <= 0) return std::nullopt;
    const long double width = originalSize ? sourceSize.width() : widthField;
    const long double height = originalSize ? sourceSize.height() : heightField;
    const long double rx = width / static_cast<long double>(row.WatermarkRefWidth);
    const long double ry = height / static_cast<long double>(row.WatermarkRefHeight);

    const long double rounded = RoundHalfEven(static_cast<long double>(row.WatermarkFontSize) * rx);
    if (!std::isfinite(rounded) || std::fabs(rounded) > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    WatermarkPlacement p;
    p.fontSize = static_cast<qint32>(rounded);
    p.x = static_cast<double>(static_cast<long double>(row.WatermarkX) * rx);
    p.y = static_cast<double>(static_cast<long double>(row.WatermarkY) * ry);
    return p;
}

void WatermarkStep(const RowSettings& row, QSize sourceSize, qint32 widthField, qint32 heightField,
                   bool originalSize, QImage& canvas) {
    const auto place = WatermarkScale(row, sourceSize, widthField, heightField, originalSize);
    if (!place) return;
    DrawText(row.WatermarkText, canvas, row.WatermarkColor, row.WatermarkFont, place->fontSize,
             row.WatermarkTransparency, place->x, place->y);
}

} // namespace pixolt
