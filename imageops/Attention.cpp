#include "imageops/Attention.h"

#include "imageops/Orientation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace pixolt {

namespace {

// The summed-area table of the scores: sum(x, y) holds the scores of the
// pixels left of x and above y, so any window's total is four look-ups.
class ScoreTable {
public:
    ScoreTable(const QImage& upright) : w_(upright.width()), h_(upright.height()) {
        std::vector<int> luma(size_t(w_) * size_t(h_));
        std::vector<int> chroma(luma.size());
        for (int y = 0; y < h_; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(upright.constScanLine(y));
            for (int x = 0; x < w_; ++x) {
                // Premultiplied: a transparent part scores as black, with
                // no detail of its own.
                const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
                luma[At(x, y)] = (77 * r + 150 * g + 29 * b) >> 8;
                chroma[At(x, y)] = std::max({r, g, b}) - std::min({r, g, b});
            }
        }
        sums_.assign(size_t(w_ + 1) * size_t(h_ + 1), 0);
        for (int y = 0; y < h_; ++y) {
            qint64 row = 0;
            for (int x = 0; x < w_; ++x) {
                // The Laplacian with the picture's edge repeated outwards.
                const int c = luma[At(x, y)];
                const int l = luma[At(std::max(x - 1, 0), y)];
                const int r = luma[At(std::min(x + 1, w_ - 1), y)];
                const int u = luma[At(x, std::max(y - 1, 0))];
                const int d = luma[At(x, std::min(y + 1, h_ - 1))];
                row += std::abs(4 * c - l - r - u - d) + chroma[At(x, y)];
                Sum(x + 1, y + 1) = Sum(x + 1, y) + row;
            }
        }
    }

    qint64 Window(int x, int y, int w, int h) const {
        return Sum(x + w, y + h) - Sum(x, y + h) - Sum(x + w, y) + Sum(x, y);
    }

private:
    size_t At(int x, int y) const { return size_t(y) * size_t(w_) + size_t(x); }
    qint64& Sum(int x, int y) { return sums_[size_t(y) * size_t(w_ + 1) + size_t(x)]; }
    qint64 Sum(int x, int y) const { return sums_[size_t(y) * size_t(w_ + 1) + size_t(x)]; }

    int w_;
    int h_;
    std::vector<qint64> sums_;
};

// A window's corner in the analysis picture and its score.
struct Best {
    int x = 0;
    int y = 0;
    qint64 score = -1;
};

} // namespace

QPoint AttentionCorner(const QImage& picture, int orientation, QSize placed, QSize window) {
    const int slackX = std::max(0, placed.width() - window.width());
    const int slackY = std::max(0, placed.height() - window.height());
    const QPoint centre(slackX / 2, slackY / 2);
    if (picture.isNull() || window.isEmpty() || (slackX == 0 && slackY == 0)) return centre;

    // Near the output's scale, where the detail is what the output shows.
    const double scale =
        std::min(1.0, double(kAttentionSide) / std::max(placed.width(), placed.height()));
    const int aw = std::max(1, int(std::lround(placed.width() * scale)));
    const int ah = std::max(1, int(std::lround(placed.height() * scale)));
    QImage upright(aw, ah, QImage::Format_ARGB32_Premultiplied);
    if (upright.isNull()) return centre;
    upright.fill(Qt::transparent);
    if (!ApplyOrientation(upright, RowSettings{}, picture, aw, ah, orientation)) return centre;

    const double fx = double(aw) / placed.width();
    const double fy = double(ah) / placed.height();
    // A side without slack is the whole side here too, whatever the rounding.
    const int ww = slackX == 0 ? aw : std::clamp(int(std::lround(window.width() * fx)), 1, aw);
    const int wh = slackY == 0 ? ah : std::clamp(int(std::lround(window.height() * fy)), 1, ah);
    const ScoreTable table(upright);
    const int spanX = aw - ww;
    const int spanY = ah - wh;
    const int midX = spanX / 2;
    const int midY = spanY / 2;
    // The positions from the centre outwards, so that the nearest the
    // centre wins among equals.
    auto order = [](int span, int mid) {
        std::vector<int> out;
        out.reserve(size_t(span + 1));
        out.push_back(mid);
        for (int d = 1; int(out.size()) <= span; ++d) {
            if (mid - d >= 0) out.push_back(mid - d);
            if (mid + d <= span) out.push_back(mid + d);
        }
        return out;
    };
    Best best;
    for (int y : order(spanY, midY))
        for (int x : order(spanX, midX)) {
            const qint64 s = table.Window(x, y, ww, wh);
            if (s > best.score) best = {x, y, s};
        }
    // Nothing more than in the middle: the centre anchor's own corner, not
    // the analysis picture's rounding of it.
    if (best.x == midX && best.y == midY) return centre;
    return {std::clamp(int(std::lround(best.x / fx)), 0, slackX),
            std::clamp(int(std::lround(best.y / fy)), 0, slackY)};
}

} // namespace pixolt
