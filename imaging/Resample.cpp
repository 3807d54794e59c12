#include "imaging/Resample.h"

#include "imaging/ResampleKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace pixolt {

namespace {

constexpr double kPi = 3.14159265358979323846;

// No working buffer may hold more elements than this.
constexpr double kMaxElements = double(size_t(1) << 28);

double Lanczos3(double x) {
    x = std::fabs(x);
    if (x >= 3.0) return 0.0;
    if (x < 1e-12) return 1.0;
    const double px = kPi * x;
    // sin(px) from sin(px / 3): sin 3a = sin a (3 - 4 sin^2 a), one sine a tap.
    const double s = std::sin(px / 3.0);
    return 3.0 * s * (3.0 - 4.0 * s * s) * s / (px * px);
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
        // Usually a ring keeps the pass-1 rows the current window needs.
        // Where that would take too much memory (a far taller shrink than
        // wide), every pass-1 row is instead added into the lines whose
        // windows hold it. Either way each source row goes through pass 1
        // once; the sums are exact, so both ways give the same bytes.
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
        lineLen_ = PadTo(spanU * 4, resample::kLineChunk);
        // Tap groups read up to three pixels past a window. The windows that
        // would read past the end of the row read a padded copy of its tail
        // instead; the others read the row where it lies.
        const int rowPixels = u_.hi - u_.lo;
        tailFrom_ = std::max(0, rowPixels - u_.maxCount - resample::kTapGroup);
        tailBuf_.assign(size_t(rowPixels - tailFrom_ + resample::kTapGroup) * 4, 0);

        tapStart_.resize(spanU);
        tapGroups_.resize(spanU);
        tapOffset_.resize(spanU);
        size_t groups = 0;
        for (size_t k = 0; k < spanU; ++k)
            groups += size_t(GroupsOf(u_.count[k]));
        if (double(groups) * resample::kGroupWeights > kMaxElements) {
            failed_ = true;
            return;
        }
        tapWeights_.assign(groups * resample::kGroupWeights, 0);
        std::vector<int16_t> fixed(size_t(u_.maxCount));
        size_t at = 0;
        for (size_t k = 0; k < spanU; ++k) {
            const int count = u_.count[k];
            tapGroups_[k] = GroupsOf(count);
            const int start = u_.start[k] - u_.lo;
            const bool tail = start + resample::kTapGroup * tapGroups_[k] > rowPixels;
            tapStart_[k] = tail ? start - tailFrom_ : start;
            if (runs_.empty() || runs_.back().tail != tail) runs_.push_back({int(k), 0, tail, {}});
            ++runs_.back().pixels;
            tapOffset_[k] = at;
            resample::FixWeights(u_.W(int(k)), count, fixed.data());
            for (int t = 0; t < count; ++t) {
                // Tap t of its group: a b a b a b a b c d c d c d c d.
                int16_t* group = tapWeights_.data() + at + size_t(t / 4) * resample::kGroupWeights;
                const int lane = (t % 4) / 2 * 8 + t % 2;
                for (int i = 0; i < 8; i += 2)
                    group[lane + i] = fixed[size_t(t)];
            }
            at += size_t(tapGroups_[k]) * resample::kGroupWeights;
        }
        for (TapRun& run : runs_) {
            const size_t k = size_t(run.first);
            run.taps = resample::RowTaps{tapStart_.data() + k, tapGroups_.data() + k,
                                         tapOffset_.data() + k, tapWeights_.data(), run.pixels};
        }

        // Axis V: each window's weights, padded to an even count.
        const size_t spanV = size_t(v_.Span());
        lineWeights_.resize(spanV);
        for (size_t k = 0; k < spanV; ++k) {
            const int count = v_.count[k];
            lineWeights_[k].assign(size_t(count + count % 2), 0);
            resample::FixWeights(v_.W(int(k)), count, lineWeights_[k].data());
        }

        order_.resize(spanV);
        for (int k = 0; k < v_.Span(); ++k) {
            order_[size_t(k)] = v_.forward ? k : v_.Span() - 1 - k;
        }
        const int overlap = Overlap();
        useRing_ = v_.maxCount <= overlap ||
                   double(v_.maxCount) * double(lineLen_) * sizeof(int16_t) <= kRingBytes;
        const double lines = useRing_ ? double(v_.maxCount) : double(overlap);
        if ((lines + 1.0) * double(lineLen_) > kMaxElements) {
            failed_ = true;
            return;
        }
        if (useRing_) {
            ring_.assign(size_t(lines) * lineLen_, 0);
        } else {
            row_.assign(lineLen_, 0);
            sums_.assign(size_t(lines) * lineLen_, 0);
        }
        out_.assign(lineLen_, 0);
        if (swap_) block_.assign(kBlockLines * spanU, 0u);
    }

    static int GroupsOf(int count) {
        return (count + resample::kTapGroup - 1) / resample::kTapGroup;
    }

    static size_t PadTo(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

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

    // Pass 1 for source row y: the covered span of axis U.
    void SourceRow(int y, int16_t* out) {
        const uchar* line = failed_ ? nullptr : rows_(y);
        if (!line) {
            // An unreadable row ends the work; what follows is discarded.
            failed_ = true;
            std::fill(out, out + lineLen_, int16_t(0));
            return;
        }
        const uchar* row = line + size_t(u_.lo) * 4;
        const size_t tailPixels = size_t(u_.hi - u_.lo - tailFrom_);
        std::memcpy(tailBuf_.data(), row + size_t(tailFrom_) * 4, tailPixels * 4);
        for (const TapRun& run : runs_) {
            resample::FilterRow(kernels_, run.tail ? tailBuf_.data() : row, run.taps,
                                out + 4 * size_t(run.first));
        }
    }

    void RunRing() {
        const int cap = v_.maxCount;
        std::vector<int> tag(size_t(cap), -1);
        std::vector<const int16_t*> rows(size_t(cap + 1), nullptr);
        for (int k : order_) {
            const int s = v_.start[size_t(k)];
            const int cnt = v_.count[size_t(k)];
            for (int t = 0; t < cnt; ++t) {
                const int y = s + t;
                const size_t slot = size_t(y % cap);
                int16_t* r = ring_.data() + slot * lineLen_;
                if (tag[slot] != y) {
                    SourceRow(y, r);
                    tag[slot] = y;
                }
                rows[size_t(t)] = r;
            }
            rows[size_t(cnt)] = rows[size_t(cnt - 1)]; // the padding tap, weight 0
            const std::vector<int16_t>& w = lineWeights_[size_t(k)];
            resample::FilterLine(kernels_, rows.data(), w.data(), int(w.size()), lineLen_, opaque_,
                                 out_.data());
            Emit(v_.first + k, out_.data());
        }
    }

    void RunAccumulate() {
        const size_t count = sums_.size() / lineLen_;
        std::vector<size_t> freeLines;
        for (size_t i = 0; i < count; ++i)
            freeLines.push_back(i);
        std::deque<std::pair<int, int32_t*>> active;
        size_t next = 0;
        for (int y = v_.lo; y < v_.hi; ++y) {
            while (next < order_.size() && v_.start[size_t(order_[next])] <= y) {
                int32_t* acc = sums_.data() + freeLines.back() * lineLen_;
                freeLines.pop_back();
                std::fill(acc, acc + lineLen_, 0);
                active.emplace_back(order_[next], acc);
                ++next;
            }
            if (active.empty()) continue;
            SourceRow(y, row_.data());
            for (const auto& [k, acc] : active) {
                const int16_t w = lineWeights_[size_t(k)][size_t(y - v_.start[size_t(k)])];
                resample::AddRow(acc, row_.data(), w, lineLen_);
            }
            while (!active.empty() && v_.End(active.front().first) <= y + 1) {
                int32_t* acc = active.front().second;
                resample::FinishLine(acc, lineLen_, opaque_, out_.data());
                Emit(v_.first + active.front().first, out_.data());
                freeLines.push_back(size_t(acc - sums_.data()) / lineLen_);
                active.pop_front();
            }
        }
    }

    // One finished line: destination row d, or column d when the axes are
    // exchanged. Columns are gathered a few at a time so that each destination
    // row receives a short contiguous run instead of single scattered pixels.
    void Emit(int d, const uchar* line) {
        const size_t span = size_t(u_.Span());
        if (!swap_) {
            std::memcpy(dst_.scanLine(d) + size_t(u_.first) * 4, line, span * 4);
            return;
        }
        std::memcpy(block_.data() + blockUsed_ * span, line, span * 4);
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
    // The ring's pass-1 rows may take this much before the rows are added up
    // one at a time instead.
    static constexpr double kRingBytes = 8.0 * 1024 * 1024;

    std::function<const uchar*(int)> rows_;
    QImage& dst_;
    const bool swap_;
    const AxisWeights& u_;
    const AxisWeights& v_;
    const bool opaque_;
    const resample::Kernels kernels_ = resample::BestKernels();
    bool failed_ = false;
    bool useRing_ = true;
    size_t lineLen_ = 0;
    std::vector<int> order_;
    // Consecutive destination pixels that read the row itself, or its tail.
    struct TapRun {
        int first = 0;
        int pixels = 0;
        bool tail = false;
        resample::RowTaps taps;
    };
    std::vector<TapRun> runs_;
    int tailFrom_ = 0;
    std::vector<uchar> tailBuf_;
    std::vector<int> tapStart_;
    std::vector<int> tapGroups_;
    std::vector<size_t> tapOffset_;
    std::vector<int16_t> tapWeights_;
    std::vector<std::vector<int16_t>> lineWeights_;
    std::vector<int16_t> ring_;
    std::vector<int16_t> row_;
    std::vector<int32_t> sums_;
    std::vector<uchar> out_;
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
