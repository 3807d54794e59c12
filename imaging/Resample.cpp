#include "imaging/Resample.h"

#include "imaging/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace pixolt {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The byte of the alpha channel inside a 32-bit pixel as it lies in memory
// (the pixel is 0xAARRGGBB as a native integer).
constexpr int kAlphaByte = (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) ? 3 : 0;

// At -O2 GCC vectorises only loops whose trip count is a known multiple of the
// vector length. The float lines are therefore padded to whole chunks and the
// hot loops step through them one fixed-length chunk at a time.
constexpr size_t kChunk = 16;

// No working buffer may hold more elements than this (1 GiB of floats).
constexpr double kMaxElements = double(size_t(1) << 28);

size_t PadToChunk(size_t n) {
    return (n + kChunk - 1) / kChunk * kChunk;
}

double Lanczos3(double x) {
    x = std::fabs(x);
    if (x >= 3.0) return 0.0;
    if (x < 1e-12) return 1.0;
    const double px = kPi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// The interpolating cubic (a = -0.5): weight 1 at 0 and 0 at every other whole
// number, so a sample that falls on a pixel centre gives that pixel back.
double CatmullRom(double x) {
    constexpr double a = -0.5;
    x = std::fabs(x);
    if (x < 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
    if (x < 2.0) return (((x - 5.0) * x + 8.0) * x - 4.0) * a;
    return 0.0;
}

// For every destination index of one axis whose centre falls on the source:
// the window of source pixels it reads and their normalised weights. Computed
// once per axis and used for every row or column.
struct AxisWeights {
    int first = 0; // first covered destination index
    int last = -1; // last covered destination index
    int lo = 0;    // smallest source index any window reads
    int hi = 0;    // one past the largest
    int maxCount = 0;
    bool forward = true;    // windows move towards higher source indices as the index grows
    std::vector<int> start; // by covered index (destination index - first)
    std::vector<int> count;
    std::vector<size_t> offset; // into weights
    std::vector<float> weights;

    bool Empty() const { return last < first; }
    int Span() const { return last - first + 1; }
    int End(int k) const { return start[size_t(k)] + count[size_t(k)]; }
    const float* W(int k) const { return weights.data() + offset[size_t(k)]; }
};

// Destination index d samples the source axis at (d + 0.5 - offset) / scale.
bool BuildAxis(double scale, double offset, int inLen, int outLen, AxisWeights& axis) {
    axis = AxisWeights{};
    if (!std::isfinite(scale) || !std::isfinite(offset) || scale == 0.0) return false;
    axis.forward = scale > 0.0;
    if (inLen <= 0 || outLen <= 0) return true;

    auto centre = [&](int d) { return (d + 0.5 - offset) / scale; };
    int first = -1;
    int last = -1;
    for (int d = 0; d < outLen; ++d) {
        const double c = centre(d);
        if (c >= 0.0 && c < inLen) {
            if (first < 0) first = d;
            last = d;
        }
    }
    if (first < 0) return true;

    // Shrinking widens the filter by the shrink factor, so that every source
    // pixel contributes (antialiasing) instead of a few being picked.
    const double magnitude = std::fabs(scale);
    const bool shrink = magnitude < 1.0;
    double (*const kernel)(double) = shrink ? Lanczos3 : CatmullRom;
    const double filterScale = shrink ? 1.0 / magnitude : 1.0;
    const double support = (shrink ? 3.0 : 2.0) * filterScale;
    const double windowBound = std::min(double(inLen), std::ceil(2.0 * support) + 2.0);
    const size_t span = size_t(last - first + 1);
    if (windowBound * double(span) > kMaxElements) return false;

    axis.first = first;
    axis.last = last;
    axis.lo = inLen;
    axis.hi = 0;
    axis.start.reserve(span);
    axis.count.reserve(span);
    axis.offset.reserve(span);
    axis.weights.reserve(size_t(windowBound) * span);
    std::vector<double> w;
    for (int d = first; d <= last; ++d) {
        const double c = centre(d);
        // c lies in [0, inLen) and support >= 2, so the window holds at least
        // the pixel under c.
        const int x0 = int(std::max(0.0, std::floor(c - support + 0.5)));
        const int x1 = int(std::min(double(inLen), std::floor(c + support + 0.5)));
        w.clear();
        double sum = 0.0;
        for (int x = x0; x < x1; ++x) {
            const double wx = kernel((x + 0.5 - c) / filterScale);
            w.push_back(wx);
            sum += wx;
        }
        const double norm = sum != 0.0 ? 1.0 / sum : 0.0;
        axis.start.push_back(x0);
        axis.count.push_back(x1 - x0);
        axis.offset.push_back(axis.weights.size());
        for (double wx : w)
            axis.weights.push_back(float(wx * norm));
        axis.lo = std::min(axis.lo, x0);
        axis.hi = std::max(axis.hi, x1);
        axis.maxCount = std::max(axis.maxCount, x1 - x0);
    }
    return true;
}

// The four channels of a pixel as one vector; each lane is computed in the
// same order as four separate sums would be, so results do not depend on it.
typedef float Pixel __attribute__((vector_size(16)));

Pixel LoadPixel(const float* p) {
    Pixel v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// out = sum of weights[k] * rows[k], over n floats (n a multiple of kChunk).
PIXOLT_VECTOR_CLONES
void WeightedSum(float* __restrict out, const float* const* rows, const float* weights, int count,
                 size_t n) {
    for (size_t b = 0; b < n; b += kChunk) {
        const float w0 = weights[0];
        const float* __restrict r0 = rows[0] + b;
        for (size_t t = 0; t < kChunk; ++t)
            out[b + t] = w0 * r0[t];
    }
    for (int k = 1; k < count; ++k) {
        const float wk = weights[k];
        const float* __restrict rk = rows[k];
        for (size_t b = 0; b < n; b += kChunk) {
            for (size_t t = 0; t < kChunk; ++t)
                out[b + t] += wk * rk[b + t];
        }
    }
}

// acc += w * row, over n floats (n a multiple of kChunk).
PIXOLT_VECTOR_CLONES
void AddScaled(float* __restrict acc, const float* __restrict row, float w, size_t n) {
    for (size_t b = 0; b < n; b += kChunk) {
        for (size_t t = 0; t < kChunk; ++t)
            acc[b + t] += w * row[b + t];
    }
}

PIXOLT_VECTOR_CLONES
void BytesToFloats(const uchar* __restrict s, float* __restrict f, size_t n) {
    size_t b = 0;
    for (; b + kChunk <= n; b += kChunk) {
        for (size_t t = 0; t < kChunk; ++t)
            f[b + t] = float(s[b + t]);
    }
    for (; b < n; ++b)
        f[b] = float(s[b]);
}

// Premultiplied floats to premultiplied bytes, rounded. Negative filter lobes
// may push a colour past its alpha or below 0; clamping keeps the pixel a
// valid premultiplied one. `n` is the padded length of the line, `scratch` as
// long; the clamps are branch-free so that the loops vectorise.
PIXOLT_VECTOR_CLONES
void StoreLine(const float* __restrict line, size_t n, int pixels, qint32* __restrict scratch,
               uchar* __restrict out) {
    for (size_t b = 0; b < n; b += kChunk) {
        for (size_t t = 0; t < kChunk; ++t) {
            qint32 v = qint32(line[b + t] + 0.5f); // negatives end at 0 or below
            v &= ~(v >> 31);
            const qint32 over = v - 255;
            v -= over & ~(over >> 31);
            scratch[b + t] = v;
        }
    }
    for (int i = 0; i < pixels; ++i) {
        const qint32* p = scratch + 4 * i;
        uchar* o = out + 4 * i;
        const qint32 a = p[kAlphaByte];
        for (int c = 0; c < 4; ++c) {
            const qint32 over = p[c] - a; // the alpha itself gives 0
            o[c] = uchar(p[c] - (over & ~(over >> 31)));
        }
    }
}

// Pass 1 for the N destination pixels from k on. One pixel's four channels
// sit in one vector register, so each tap is a multiply and an add of whole
// pixels (left to itself the compiler vectorises across taps and spends its
// time shuffling); N pixels at once keep N independent sums in flight. Each
// pixel still adds its taps in order. `w4` holds every weight four times, one
// for each channel, so that a tap needs no broadcast.
template <int N>
__attribute__((always_inline)) inline void Pass1Pixels(const float* f, const AxisWeights& u,
                                                       const float* w4, int k, float* out) {
    const float* w[N];
    const float* p[N];
    int count[N];
    int common = std::numeric_limits<int>::max();
    Pixel acc[N];
    for (int i = 0; i < N; ++i) {
        w[i] = w4 + 4 * u.offset[size_t(k + i)];
        p[i] = f + size_t(u.start[size_t(k + i)] - u.lo) * 4;
        count[i] = u.count[size_t(k + i)];
        common = std::min(common, count[i]);
        acc[i] = Pixel{0.0f, 0.0f, 0.0f, 0.0f};
    }
    for (int t = 0; t < common; ++t) {
        for (int i = 0; i < N; ++i)
            acc[i] += LoadPixel(w[i] + 4 * t) * LoadPixel(p[i] + 4 * t);
    }
    for (int i = 0; i < N; ++i) {
        for (int t = common; t < count[i]; ++t)
            acc[i] += LoadPixel(w[i] + 4 * t) * LoadPixel(p[i] + 4 * t);
        std::memcpy(out + 4 * (k + i), &acc[i], sizeof acc[i]);
    }
}

// Pass 1 of one source row `f` (its covered span as floats) into `out`.
PIXOLT_VECTOR_CLONES
void HorizontalPass(const float* f, const AxisWeights& u, const float* w4, float* out) {
    constexpr int kPixels = 4;
    const int span = u.Span();
    int k = 0;
    for (; k + kPixels <= span; k += kPixels)
        Pass1Pixels<kPixels>(f, u, w4, k, out);
    for (; k < span; ++k)
        Pass1Pixels<1>(f, u, w4, k, out);
}

// The two separable passes. Axis U is the source's x axis, read along each
// source row (pass 1); axis V is the source's y axis, combined from several
// pass-1 rows (pass 2). Each pass-2 result is one line of the destination: a
// row, or a column when the axes are exchanged.
class Resampler {
public:
    // `rows` gives source row y as 32-bit pixels (null when it cannot be
    // read); it is asked for each row once, in the order of axis V.
    Resampler(std::function<const uchar*(int)> rows, bool opaque, QImage& dst, bool swapAxes,
              const AxisWeights& u, const AxisWeights& v)
        : rows_(std::move(rows)), dst_(dst), swap_(swapAxes), u_(u), v_(v), opaque_(opaque) {}

    bool Run() {
        try {
            Allocate();
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (failed_) return false;
        if (v_.maxCount <= 0) return true;
        // Growing (few taps per line) keeps a ring of the pass-1 rows the
        // current window needs; shrinking (many taps, each row feeding a few
        // lines) adds every pass-1 row into the lines whose windows hold it.
        // Either way each source row goes through pass 1 once and the memory
        // stays a few lines.
        if (useRing_) {
            RunRing();
        } else {
            RunAccumulate();
        }
        Flush();
        return !failed_;
    }

private:
    void Allocate() {
        const size_t spanU = size_t(u_.Span());
        lineLen_ = PadToChunk(spanU * 4);
        rowBuf_.assign(PadToChunk(size_t(u_.hi - u_.lo) * 4), 0.0f);
        pass1Weights_.resize(u_.weights.size() * 4);
        for (size_t i = 0; i < u_.weights.size(); ++i)
            std::fill_n(pass1Weights_.begin() + std::ptrdiff_t(4 * i), 4, u_.weights[i]);
        order_.resize(size_t(v_.Span()));
        for (int k = 0; k < v_.Span(); ++k) {
            order_[size_t(k)] = v_.forward ? k : v_.Span() - 1 - k;
        }
        useRing_ = v_.maxCount <= Overlap();
        const double lines = useRing_ ? double(v_.maxCount) : double(Overlap()) + 1.0;
        if (lines * double(lineLen_) > kMaxElements) {
            failed_ = true;
            return;
        }
        pool_.assign(size_t(lines) * lineLen_, 0.0f);
        line_.assign(lineLen_, 0.0f);
        scratch_.assign(lineLen_, 0);
        if (swap_) block_.assign(kBlockLines * spanU, 0u);
    }

    // The largest number of pass-2 windows that share one source row.
    int Overlap() const {
        int most = 0;
        size_t j = 0;
        for (size_t i = 0; i < order_.size(); ++i) {
            while (v_.End(order_[j]) <= v_.start[size_t(order_[i])])
                ++j;
            most = std::max(most, int(i - j + 1));
        }
        return most;
    }

    // Pass 1 for source row y: the covered span of axis U, as premultiplied floats.
    void SourceRow(int y, float* out) {
        const size_t n = size_t(u_.hi - u_.lo) * 4;
        float* f = rowBuf_.data();
        const uchar* line = failed_ ? nullptr : rows_(y);
        if (!line) {
            // An unreadable row ends the work; what follows is discarded.
            failed_ = true;
            std::fill(out, out + lineLen_, 0.0f);
            return;
        }
        BytesToFloats(line + size_t(u_.lo) * 4, f, n);
        if (opaque_) {
            for (size_t i = kAlphaByte; i < n; i += 4)
                f[i] = 255.0f;
        }
        HorizontalPass(f, u_, pass1Weights_.data(), out);
    }

    void RunRing() {
        const int cap = v_.maxCount;
        std::vector<int> tag(size_t(cap), -1);
        std::vector<const float*> rows(static_cast<size_t>(cap), nullptr);
        for (int k : order_) {
            const int s = v_.start[size_t(k)];
            const int cnt = v_.count[size_t(k)];
            for (int t = 0; t < cnt; ++t) {
                const int y = s + t;
                const size_t slot = size_t(y % cap);
                float* r = pool_.data() + slot * lineLen_;
                if (tag[slot] != y) {
                    SourceRow(y, r);
                    tag[slot] = y;
                }
                rows[size_t(t)] = r;
            }
            WeightedSum(line_.data(), rows.data(), v_.W(k), cnt, lineLen_);
            Emit(v_.first + k, line_.data());
        }
    }

    void RunAccumulate() {
        const size_t count = pool_.size() / lineLen_;
        float* row = pool_.data() + (count - 1) * lineLen_; // pass-1 result
        std::vector<size_t> freeLines;
        for (size_t i = 0; i + 1 < count; ++i)
            freeLines.push_back(i);
        std::deque<std::pair<int, float*>> active;
        size_t next = 0;
        for (int y = v_.lo; y < v_.hi; ++y) {
            while (next < order_.size() && v_.start[size_t(order_[next])] <= y) {
                float* acc = pool_.data() + freeLines.back() * lineLen_;
                freeLines.pop_back();
                std::fill(acc, acc + lineLen_, 0.0f);
                active.emplace_back(order_[next], acc);
                ++next;
            }
            if (active.empty()) continue;
            SourceRow(y, row);
            for (const auto& [k, acc] : active) {
                AddScaled(acc, row, v_.W(k)[y - v_.start[size_t(k)]], lineLen_);
            }
            while (!active.empty() && v_.End(active.front().first) <= y + 1) {
                float* acc = active.front().second;
                Emit(v_.first + active.front().first, acc);
                freeLines.push_back(size_t(acc - pool_.data()) / lineLen_);
                active.pop_front();
            }
        }
    }

    // One finished line: destination row d, or column d when the axes are
    // exchanged. Columns are gathered a few at a time so that each destination
    // row receives a short contiguous run instead of single scattered pixels.
    void Emit(int d, const float* line) {
        const int span = u_.Span();
        if (!swap_) {
            StoreLine(line, lineLen_, span, scratch_.data(),
                      dst_.scanLine(d) + size_t(u_.first) * 4);
            return;
        }
        StoreLine(line, lineLen_, span, scratch_.data(),
                  reinterpret_cast<uchar*>(block_.data() + blockUsed_ * size_t(span)));
        blockColumn_[blockUsed_++] = d;
        if (blockUsed_ == kBlockLines) Flush();
    }

    void Flush() {
        if (blockUsed_ == 0) return;
        const int span = u_.Span();
        for (int i = 0; i < span; ++i) {
            auto* out = reinterpret_cast<quint32*>(dst_.scanLine(u_.first + i));
            for (size_t s = 0; s < blockUsed_; ++s) {
                out[blockColumn_[s]] = block_[s * size_t(span) + size_t(i)];
            }
        }
        blockUsed_ = 0;
    }

    static constexpr size_t kBlockLines = 16;

    std::function<const uchar*(int)> rows_;
    QImage& dst_;
    const bool swap_;
    const AxisWeights& u_;
    const AxisWeights& v_;
    const bool opaque_;
    bool failed_ = false;
    bool useRing_ = true;
    size_t lineLen_ = 0;
    std::vector<int> order_;
    std::vector<float> rowBuf_;
    std::vector<float> pass1Weights_; // u_'s weights, each four times
    std::vector<float> pool_;
    std::vector<float> line_;
    std::vector<qint32> scratch_;
    std::vector<quint32> block_;
    int blockColumn_[kBlockLines] = {};
    size_t blockUsed_ = 0;
};

// The source index that destination index d of an unscaled axis reads, or -1.
std::vector<int> ExactIndices(double scale, double offset, int inLen, int outLen) {
    std::vector<int> idx(size_t(std::max(outLen, 0)), -1);
    const long long o = (long long)offset;
    for (int d = 0; d < outLen; ++d) {
        const long long s = scale > 0 ? d - o : o - 1 - d;
        if (s >= 0 && s < inLen) idx[size_t(d)] = int(s);
    }
    return idx;
}

bool IsWhole(double v) {
    return std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15;
}

// Scale +-1 with whole offsets: every destination pixel is one source pixel.
void CopyExact(const QImage& src, QImage& dst, const AxisAlignedMap& m) {
    const bool opaque = src.format() == QImage::Format_RGB32;
    const quint32 alphaMask = opaque ? 0xff000000u : 0u;
    const int inX = m.swapAxes ? src.height() : src.width();
    const int inY = m.swapAxes ? src.width() : src.height();
    const std::vector<int> mx = ExactIndices(m.scaleX, m.offsetX, inX, dst.width());
    const std::vector<int> my = ExactIndices(m.scaleY, m.offsetY, inY, dst.height());
    std::vector<const quint32*> srcRows(size_t(src.height()));
    for (int y = 0; y < src.height(); ++y) {
        srcRows[size_t(y)] = reinterpret_cast<const quint32*>(src.constScanLine(y));
    }
    if (!m.swapAxes) {
        for (int y = 0; y < dst.height(); ++y) {
            if (my[size_t(y)] < 0) continue;
            const quint32* in = srcRows[size_t(my[size_t(y)])];
            auto* out = reinterpret_cast<quint32*>(dst.scanLine(y));
            for (int x = 0; x < dst.width(); ++x) {
                if (mx[size_t(x)] >= 0) out[x] = in[mx[size_t(x)]] | alphaMask;
            }
        }
        return;
    }
    // A transposing copy, in tiles so that both images are walked in short runs.
    constexpr int kTile = 32;
    for (int ty = 0; ty < dst.height(); ty += kTile) {
        const int yEnd = std::min(ty + kTile, dst.height());
        for (int tx = 0; tx < dst.width(); tx += kTile) {
            const int xEnd = std::min(tx + kTile, dst.width());
            for (int y = ty; y < yEnd; ++y) {
                const int sx = my[size_t(y)];
                if (sx < 0) continue;
                auto* out = reinterpret_cast<quint32*>(dst.scanLine(y));
                for (int x = tx; x < xEnd; ++x) {
                    const int sy = mx[size_t(x)];
                    if (sy >= 0) out[x] = srcRows[size_t(sy)][sx] | alphaMask;
                }
            }
        }
    }
}

// Axis U (source x) lands on destination x, or on destination y when the
// axes are exchanged; axis V (source y) on the other one.
bool BuildAxes(const AxisAlignedMap& map, QSize src, QSize dest, AxisWeights& u, AxisWeights& v) {
    const bool swap = map.swapAxes;
    return BuildAxis(swap ? map.scaleY : map.scaleX, swap ? map.offsetY : map.offsetX, src.width(),
                     swap ? dest.height() : dest.width(), u) &&
           BuildAxis(swap ? map.scaleX : map.scaleY, swap ? map.offsetX : map.offsetY, src.height(),
                     swap ? dest.width() : dest.height(), v);
}

// A map the resampler can work with, into a destination it can write.
bool Usable(const AxisAlignedMap& map, const QImage& dest) {
    if (dest.format() != QImage::Format_ARGB32_Premultiplied) return false;
    for (double v : {map.scaleX, map.scaleY, map.offsetX, map.offsetY}) {
        if (!std::isfinite(v)) return false;
    }
    return map.scaleX != 0.0 && map.scaleY != 0.0;
}

// Scale +-1 with whole offsets: every destination pixel is one source pixel.
bool IsExactCopy(const AxisAlignedMap& map) {
    return std::fabs(map.scaleX) == 1.0 && std::fabs(map.scaleY) == 1.0 && IsWhole(map.offsetX) &&
           IsWhole(map.offsetY);
}

} // namespace

std::optional<AxisAlignedMap> AxisAlignedFrom(const QTransform& t) {
    if (t.m13() != 0.0 || t.m23() != 0.0 || t.m33() != 1.0) return std::nullopt;
    // Qt maps x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
    if (t.m12() == 0.0 && t.m21() == 0.0) {
        return AxisAlignedMap{false, t.m11(), t.dx(), t.m22(), t.dy()};
    }
    if (t.m11() == 0.0 && t.m22() == 0.0) {
        return AxisAlignedMap{true, t.m21(), t.dx(), t.m12(), t.dy()};
    }
    return std::nullopt;
}

bool ResampleAxisAligned(const QImage& source, QImage& dest, const AxisAlignedMap& map) {
    if (!Usable(map, dest)) return false;
    if (source.isNull() || dest.isNull()) return true;

    QImage src = source;
    if (src.format() != QImage::Format_RGB32 &&
        src.format() != QImage::Format_ARGB32_Premultiplied) {
        src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (src.isNull()) return false;
    }

    if (IsExactCopy(map)) {
        CopyExact(src, dest, map);
        return true;
    }

    AxisWeights u;
    AxisWeights v;
    if (!BuildAxes(map, src.size(), dest.size(), u, v)) return false;
    if (u.Empty() || v.Empty()) return true;
    return Resampler([&src](int y) { return src.constScanLine(y); },
                     src.format() == QImage::Format_RGB32, dest, map.swapAxes, u, v)
        .Run();
}

bool ReadsTopToBottom(const AxisAlignedMap& map) {
    // An exact copy reads the picture whole. A reversed vertical axis is
    // resampled from its far end, which is the source's top, so every
    // other map reads the rows downwards.
    return !IsExactCopy(map);
}

bool ResampleAxisAligned(RowStream& source, QImage& dest, const AxisAlignedMap& map) {
    if (!Usable(map, dest) || !ReadsTopToBottom(map)) return false;
    const QSize size = source.Size();
    if (size.isEmpty() || dest.isNull()) return true;
    AxisWeights u;
    AxisWeights v;
    if (!BuildAxes(map, size, dest.size(), u, v)) return false;
    if (u.Empty() || v.Empty()) return true;
    return Resampler([&source](int y) { return source.Row(y); }, !source.HasAlpha(), dest,
                     map.swapAxes, u, v)
        .Run();
}

} // namespace pixolt
