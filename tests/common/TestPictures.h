#pragma once

// Pictures the engine's tests draw: every pixel different, the same for
// the same seed; and a row stream over a picture, as a decoder hands rows out.

#include "imaging/RowStream.h"

#include <QImage>

#include <gtest/gtest.h>

namespace pixolt::test {

// With `alpha` the pixels are partly transparent too.
inline QImage SeededNoise(int w, int h, quint32 seed, bool alpha = false) {
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = alpha ? state : 0xff000000u | (state >> 8);
        }
    }
    return img;
}

// Hands out the rows of a picture as a decoder would, checking that they are
// asked for from the top, and fails at row `failAt` when asked to.
class PictureRows : public RowStream {
public:
    explicit PictureRows(QImage picture, int failAt = -1)
        : picture_(std::move(picture)), failAt_(failAt) {}
    QSize Size() const override { return picture_.size(); }
    const uchar* Row(int y) override {
        EXPECT_GT(y, last_) << "rows must be asked for from the top";
        last_ = y;
        if (y == failAt_) {
            error_ = {DecodeErrorKind::Damaged, QStringLiteral("broken row")};
            return nullptr;
        }
        return picture_.constScanLine(y);
    }
    QImage ReadAll() override {
        EXPECT_EQ(last_, -1) << "the whole picture only before any row";
        ++wholeReads;
        return picture_;
    }
    DecodeError Error() const override { return error_; }
    int wholeReads = 0;

private:
    QImage picture_;
    int failAt_;
    int last_ = -1;
    DecodeError error_;
};

} // namespace pixolt::test
