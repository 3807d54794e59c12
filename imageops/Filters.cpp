#include "imageops/Filters.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pixolt {

const std::array<FilterKernel, 10> FilterKernels = {{
    {"", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    {"Laplace", {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1},
    {"Hipass", {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1},
    {"Find edges", {1, 1, 1, 1, -2, 1, -1, -1, -1}, 1},
    {"Sharpen", {-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8},
    {"Edge enhance", {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
    {"Color emboss", {1, 0, 1, 0, 0, 0, 1, 0, -2}, 1},
    {"Soften", {2, 2, 2, 2, 0, 2, 2, 2, 2}, 16},
    {"Blur", {3, 3, 3, 3, 8, 3, 3, 3, 3}, 32},
    {"Soften (less)", {0, 1, 0, 1, 2, 1, 0, 1, 0}, 6},
}};

namespace {

// The byte of the alpha channel inside a 32-bit pixel as it lies in memory.
constexpr int kAlphaByte = (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) ? 3 : 0;

// Fixed-length steps let GCC vectorise the sums at -O2 (see imaging/Resample.cpp).
constexpr size_t kChunk = 16;

enum class Alpha { Opaque, Straight, Premultiplied };

// One image row as straight channel values, one pixel of the repeated border
// on either side, padded so that whole chunks can be read past the end.
void LoadRow(const uchar* in, int width, Alpha kind, qint32* out) {
    qint32* px = out + 4;
    for (int x = 0; x < width; ++x) {
        const uchar* p = in + 4 * x;
        qint32* o = px + 4 * x;
        if (kind == Alpha::Premultiplied) {
            const qint32 a = p[kAlphaByte];
            for (int c = 0; c < 4; ++c) {
                if (c == kAlphaByte) {
                    o[c] = a;
                } else {
                    o[c] = a == 0 ? 0 : std::min(255, (p[c] * 255 + a / 2) / a);
                }
            }
        } else {
            for (int c = 0; c < 4; ++c) o[c] = p[c];
        }
    }
    for (int c = 0; c < 4; ++c) {
        out[c] = px[c];
        px[4 * width + c] = px[4 * (width - 1) + c];
    }
}

// The weighted sums of one output row from the rows above, at and below it,
// each pointing at its first (not border) pixel. n is a multiple of kChunk.
void Sums(const qint32* k, const qint32* a, const qint32* b, const qint32* c, size_t n,
          qint32* sum) {
    for (size_t i0 = 0; i0 < n; i0 += kChunk) {
        for (size_t t = 0; t < kChunk; ++t) {
            const size_t i = i0 + t;
            sum[i] = k[0] * a[i - 4] + k[1] * a[i] + k[2] * a[i + 4] + k[3] * b[i - 4] +
                     k[4] * b[i] + k[5] * b[i + 4] + k[6] * c[i - 4] + k[7] * c[i] +
                     k[8] * c[i + 4];
        }
    }
}

// Divides, rounds half up and clamps to 0..255. Float division is exact
// enough here: for a result below 256 the dividend stays below 2^24, where the
// correctly rounded float quotient never crosses a whole number; above that
// the result is clamped anyway.
void Divide(qint32* sum, size_t n, qint32 divisor) {
    const qint32 half = divisor / 2;
    const float d = float(divisor);
    for (size_t i0 = 0; i0 < n; i0 += kChunk) {
        for (size_t t = 0; t < kChunk; ++t) {
            const qint32 s = sum[i0 + t];
            const float q = float(std::max(s, 0) + half) / d;
            const qint32 v = qint32(std::min(q, 255.0f));
            sum[i0 + t] = s <= 0 ? 0 : v;
        }
    }
}

// The same with 64-bit sums, for kernels so large that 32-bit sums could
// overflow; no filter of the table comes here.
void WideSumsAndDivide(const qint32* k, const qint32* a, const qint32* b, const qint32* c,
                       size_t n, qint32 divisor, qint32* out) {
    for (size_t i = 0; i < n; ++i) {
        const qint64 s = qint64(k[0]) * a[i - 4] + qint64(k[1]) * a[i] + qint64(k[2]) * a[i + 4] +
                         qint64(k[3]) * b[i - 4] + qint64(k[4]) * b[i] + qint64(k[5]) * b[i + 4] +
                         qint64(k[6]) * c[i - 4] + qint64(k[7]) * c[i] + qint64(k[8]) * c[i + 4];
        out[i] = s <= 0 ? 0 : qint32(std::min<qint64>(255, (s + divisor / 2) / divisor));
    }
}

void StoreRow(const qint32* value, const qint32* original, int width, Alpha kind, uchar* out) {
    for (int x = 0; x < width; ++x) {
        const qint32* v = value + 4 * x;
        const qint32 a = original[4 * x + kAlphaByte];
        uchar* o = out + 4 * x;
        for (int c = 0; c < 4; ++c) {
            if (c == kAlphaByte) {
                o[c] = uchar(a);
            } else if (kind == Alpha::Premultiplied) {
                o[c] = uchar((v[c] * a * 2 + 255) / 510);
            } else {
                o[c] = uchar(v[c]);
            }
        }
    }
}

} // namespace

bool IsFilterIndex(qint32 index) { return index >= 1 && index <= 9; }

void CopyMe(QImage& dest, const QImage& source) {
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        dest = source; // shared until the first write, which then copies
        break;
    default:
        dest = source.isNull() ? QImage() : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        break;
    }
}

void ConvolveM(const qint32* kernel, qint32 highIndex, quint16 divisor, QImage& bitmap) {
    if (kernel == nullptr || highIndex != 8 || bitmap.isNull()) return;
    Alpha kind = Alpha::Premultiplied;
    switch (bitmap.format()) {
    case QImage::Format_RGB32:
        kind = Alpha::Opaque;
        break;
    case QImage::Format_ARGB32:
        kind = Alpha::Straight;
        break;
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        bitmap.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (bitmap.format() != QImage::Format_ARGB32_Premultiplied) return;
        break;
    }
    const qint32 d = divisor == 0 ? 1 : divisor;
    qint64 magnitude = 0;
    for (int i = 0; i < 9; ++i) magnitude += std::llabs(kernel[i]);
    // 255 * magnitude must fit a 32-bit sum.
    const bool narrow = magnitude <= 8'000'000;

    const int width = bitmap.width();
    const int height = bitmap.height();
    const size_t n = (size_t(width) * 4 + kChunk - 1) / kChunk * kChunk;
    const size_t rowLen = n + 8 + kChunk; // border pixels and reads past the last chunk
    std::vector<qint32> store(rowLen * 3, 0);
    std::vector<qint32> result(n, 0);
    qint32* rows[3] = {store.data(), store.data() + rowLen, store.data() + 2 * rowLen};
    int loaded[3] = {-1, -1, -1};

    // The three source rows live in `store` by row number modulo 3; the output
    // replaces row y only after row y + 1 has been read, and row y - 1 was
    // read before it was replaced.
    auto row = [&](int y) -> const qint32* {
        y = std::clamp(y, 0, height - 1);
        const int slot = y % 3;
        if (loaded[slot] != y) {
            LoadRow(bitmap.constScanLine(y), width, kind, rows[slot]);
            loaded[slot] = y;
        }
        return rows[slot] + 4;
    };

    for (int y = 0; y < height; ++y) {
        const qint32* above = row(y - 1);
        const qint32* below = row(y + 1);
        const qint32* here = row(y);
        if (narrow) {
            Sums(kernel, above, here, below, n, result.data());
            Divide(result.data(), n, d);
        } else {
            WideSumsAndDivide(kernel, above, here, below, size_t(width) * 4, d, result.data());
        }
        StoreRow(result.data(), here, width, kind, bitmap.scanLine(y));
    }
}

void FilterImage(QImage& frame, qint32 index) {
    if (!IsFilterIndex(index)) return;
    const FilterKernel& f = FilterKernels[size_t(index)];
    ConvolveM(f.kernel.data(), 8, f.divisor, frame);
}

} // namespace pixolt
