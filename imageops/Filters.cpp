#include "imageops/Filters.h"

#include "imaging/VectorClones.h"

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
// on either side, padded so that whole chunks can be read past the end. The
// values are whole numbers 0..255 held in floats: SSE2, the x86-64 baseline,
// multiplies floats four at a time but has no 32-bit integer multiply.
// Whether every pixel of the row is opaque; then straight and premultiplied
// values are the same and the row takes the plain loops below, which the
// compiler vectorises (a photo's frame is opaque throughout).
bool OpaqueRow(const uchar* in, int width, Alpha kind) {
    if (kind == Alpha::Opaque) return true;
    uchar all = 255;
    for (int x = 0; x < width; ++x)
        all &= in[4 * x + kAlphaByte];
    return all == 255;
}

PIXOLT_VECTOR_CLONES
void LoadRow(const uchar* in, int width, Alpha kind, float* out) {
    float* px = out + 4;
    if (OpaqueRow(in, width, kind)) {
        const size_t n = size_t(width) * 4;
        for (size_t i = 0; i < n; ++i)
            px[i] = in[i];
    } else {
        for (int x = 0; x < width; ++x) {
            const uchar* p = in + 4 * x;
            float* o = px + 4 * x;
            const int a = p[kAlphaByte];
            if (kind != Alpha::Premultiplied || a == 255) {
                for (int c = 0; c < 4; ++c)
                    o[c] = p[c];
            } else {
                for (int c = 0; c < 4; ++c) {
                    o[c] = c == kAlphaByte ? float(a)
                           : a == 0        ? 0.0f
                                           : float(std::min(255, (p[c] * 255 + a / 2) / a));
                }
            }
        }
    }
    for (int c = 0; c < 4; ++c) {
        out[c] = px[c];
        px[4 * width + c] = px[4 * (width - 1) + c];
    }
}

// The channel values of one output row from the rows above, at and below it,
// each pointing at its first (not border) pixel; n is a multiple of kChunk.
// Every sum is a whole number below 2^24 (see ConvolveM), so the float sums
// are exact. The quotient (s + divisor / 2) / divisor is then exact too after
// truncation: for a result below 256 the dividend stays below 2^24, where the
// correctly rounded float quotient never crosses a whole number, and larger
// results are clamped anyway. A sum s <= 0 gives a quotient of at most 1/2,
// which truncates to 0 or below. The clamps are written without branches so
// that the loop vectorises.
PIXOLT_VECTOR_CLONES
void Convolve(const float* k, const float* __restrict a, const float* __restrict b,
              const float* __restrict c, size_t n, float halfDivisor, float divisor,
              qint32* __restrict out) {
    const float k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6],
                k7 = k[7], k8 = k[8];
    for (size_t i0 = 0; i0 < n; i0 += kChunk) {
        for (size_t t = 0; t < kChunk; ++t) {
            const size_t i = i0 + t;
            const float s = k0 * a[i - 4] + k1 * a[i] + k2 * a[i + 4] + k3 * b[i - 4] + k4 * b[i] +
                            k5 * b[i + 4] + k6 * c[i - 4] + k7 * c[i] + k8 * c[i + 4];
            qint32 v = qint32((s + halfDivisor) / divisor);
            v &= ~(v >> 31); // below 0 -> 0
            const qint32 over = v - 255;
            v -= over & ~(over >> 31); // above 255 -> 255
            out[i] = v;
        }
    }
}

// The same with 64-bit integer sums, for kernels so large that the sums could
// leave the exact range of floats; no filter of the table comes here.
void WideConvolve(const qint32* k, const float* a, const float* b, const float* c, size_t n,
                  qint32 divisor, qint32* out) {
    auto v = [](const float* row, size_t i) { return qint64(row[i]); };
    for (size_t i = 0; i < n; ++i) {
        const qint64 s = k[0] * v(a, i - 4) + k[1] * v(a, i) + k[2] * v(a, i + 4) +
                         k[3] * v(b, i - 4) + k[4] * v(b, i) + k[5] * v(b, i + 4) +
                         k[6] * v(c, i - 4) + k[7] * v(c, i) + k[8] * v(c, i + 4);
        out[i] = s <= 0 ? 0 : qint32(std::min<qint64>(255, (s + divisor / 2) / divisor));
    }
}

PIXOLT_VECTOR_CLONES
void StoreRow(const qint32* value, const float* original, int width, Alpha kind, uchar* out) {
    bool opaque = true;
    for (int x = 0; x < width; ++x)
        opaque &= original[4 * x + kAlphaByte] == 255.0f;
    if (opaque) {
        // The alpha stays 255 whatever the kernel made of it.
        const size_t n = size_t(width) * 4;
        for (size_t i = 0; i < n; ++i)
            out[i] = uchar(value[i]);
        for (int x = 0; x < width; ++x)
            out[4 * x + kAlphaByte] = 255;
        return;
    }
    for (int x = 0; x < width; ++x) {
        const qint32* v = value + 4 * x;
        const int a = int(original[4 * x + kAlphaByte]);
        uchar* o = out + 4 * x;
        for (int c = 0; c < 4; ++c) {
            const int straight = v[c];
            if (c == kAlphaByte) {
                o[c] = uchar(a);
            } else if (kind == Alpha::Premultiplied && a != 255) {
                o[c] = uchar((straight * a * 2 + 255) / 510);
            } else {
                o[c] = uchar(straight);
            }
        }
    }
}

} // namespace

bool IsFilterIndex(qint32 index) {
    return index >= 1 && index <= 9;
}

void CopyMe(QImage& dest, const QImage& source) {
    switch (source.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        dest = source; // shared until the first write, which then copies
        break;
    default:
        dest = source.isNull() ? QImage()
                               : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
    for (int i = 0; i < 9; ++i)
        magnitude += std::llabs(kernel[i]);
    // Float sums are exact while every sum and dividend stays below 2^24.
    const bool exactInFloat = magnitude * 255 + d < (qint64(1) << 24);
    float weights[9];
    for (int i = 0; i < 9; ++i)
        weights[i] = float(kernel[i]);

    const int width = bitmap.width();
    const int height = bitmap.height();
    const size_t n = (size_t(width) * 4 + kChunk - 1) / kChunk * kChunk;
    const size_t rowLen = n + 8 + kChunk; // border pixels and reads past the last chunk
    std::vector<float> store(rowLen * 3, 0.0f);
    std::vector<qint32> result(n, 0);
    float* rows[3] = {store.data(), store.data() + rowLen, store.data() + 2 * rowLen};
    int loaded[3] = {-1, -1, -1};

    // The three source rows live in `store` by row number modulo 3; the output
    // replaces row y only after row y + 1 has been read, and row y - 1 was
    // read before it was replaced.
    auto row = [&](int y) -> const float* {
        y = std::clamp(y, 0, height - 1);
        const int slot = y % 3;
        if (loaded[slot] != y) {
            LoadRow(bitmap.constScanLine(y), width, kind, rows[slot]);
            loaded[slot] = y;
        }
        return rows[slot] + 4;
    };

    for (int y = 0; y < height; ++y) {
        const float* above = row(y - 1);
        const float* below = row(y + 1);
        const float* here = row(y);
        if (exactInFloat) {
            Convolve(weights, above, here, below, n, float(d / 2), float(d), result.data());
        } else {
            WideConvolve(kernel, above, here, below, size_t(width) * 4, d, result.data());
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
