#include "imaging/ResampleKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

using namespace pixolt::resample;

namespace {

// Random taps over a row of `rowPixels`: windows of 1 to 23 taps anywhere in
// it, weights that add up to one with negative lobes among them.
struct RandomTaps {
    std::vector<int> start, groups;
    std::vector<size_t> offset;
    std::vector<int16_t> weights;

    RandomTaps(int pixels, int rowPixels, std::mt19937& gen) {
        std::uniform_int_distribution<int> countOf(1, 23);
        std::uniform_real_distribution<float> weightOf(-0.3f, 1.0f);
        for (int k = 0; k < pixels; ++k) {
            const int count = countOf(gen);
            start.push_back(std::uniform_int_distribution<int>(0, rowPixels - count)(gen));
            groups.push_back((count + 3) / 4);
            offset.push_back(weights.size());
            std::vector<float> w(static_cast<size_t>(count));
            for (float& x : w)
                x = weightOf(gen);
            const float sum = std::accumulate(w.begin(), w.end(), 0.0f);
            for (float& x : w)
                x /= sum != 0.0f ? sum : 1.0f;
            std::vector<int16_t> fixed(static_cast<size_t>(count));
            FixWeights(w.data(), count, fixed.data());
            std::vector<int16_t> layout(size_t(groups.back()) * kGroupWeights, 0);
            for (int t = 0; t < count; ++t) {
                for (int i = 0; i < 8; i += 2)
                    layout[size_t(t / 4 * 16 + (t % 4) / 2 * 8 + t % 2 + i)] = fixed[size_t(t)];
            }
            weights.insert(weights.end(), layout.begin(), layout.end());
        }
    }

    RowTaps Taps() const {
        return RowTaps{start.data(), groups.data(), offset.data(), weights.data(),
                       int(start.size())};
    }
};

} // namespace

TEST(ResampleKernelsTest, FixedWeightsAddUpToExactlyOne) {
    const std::vector<std::vector<float>> cases = {
        {1.0f},
        {0.5f, 0.5f},
        {1.0f / 3, 1.0f / 3, 1.0f / 3},
        {-0.0625f, 0.5625f, 0.5625f, -0.0625f},
        {0.024f, -0.135f, 0.608f, 0.608f, -0.135f, 0.024f, 0.006f},
    };
    for (const auto& w : cases) {
        std::vector<int16_t> fixed(w.size());
        FixWeights(w.data(), int(w.size()), fixed.data());
        EXPECT_EQ(std::accumulate(fixed.begin(), fixed.end(), 0), 1 << kWeightBits);
        for (size_t t = 0; t < w.size(); ++t)
            EXPECT_NEAR(fixed[t], w[t] * (1 << kWeightBits), 2.0) << t;
    }
}

// The vector kernels compute the same exact sums as the plain ones, so their
// bytes must be equal, also at the ends of rows and where sums saturate.
TEST(ResampleKernelsTest, VectorKernelsGiveThePlainKernelsBytes) {
    std::vector<Kernels> sets;
    for (const Kernels k : {Kernels::Sse2, Kernels::Avx2}) {
        if (CanRun(k)) sets.push_back(k);
    }
    if (sets.empty()) GTEST_SKIP() << "no vector kernels on this processor";
    std::mt19937 gen(42);
    for (const int pixels : {1, 3, 4, 5, 64, 333}) {
        const int rowPixels = 40 + pixels;
        std::vector<uint8_t> row(size_t(rowPixels + kTapGroup) * 4, 0);
        for (size_t i = 0; i < size_t(rowPixels) * 4; ++i)
            row[i] = uint8_t(gen());
        const RandomTaps taps(pixels, rowPixels, gen);
        std::vector<int16_t> plain(size_t(pixels) * 4);
        FilterRow(Kernels::Generic, row.data(), taps.Taps(), plain.data());
        for (const Kernels k : sets) {
            std::vector<int16_t> vector(size_t(pixels) * 4);
            FilterRow(k, row.data(), taps.Taps(), vector.data());
            EXPECT_EQ(plain, vector) << pixels << " pixels, set " << int(k);
        }
    }
    for (const int count : {2, 4, 12, 38}) {
        for (const size_t n : {kLineChunk, 10 * kLineChunk}) {
            std::vector<std::vector<int16_t>> rows(static_cast<size_t>(count),
                                                   std::vector<int16_t>(n));
            std::vector<const int16_t*> pointers;
            std::uniform_int_distribution<int> value(-6000, 22000);
            for (auto& r : rows) {
                for (int16_t& v : r)
                    v = int16_t(value(gen));
                pointers.push_back(r.data());
            }
            std::vector<int16_t> weights(static_cast<size_t>(count));
            std::uniform_int_distribution<int> weight(-5000, 9000);
            for (int16_t& w : weights)
                w = int16_t(weight(gen));
            std::vector<int32_t> acc(n, 0);
            for (int t = 0; t < count; ++t)
                AddRow(acc.data(), rows[size_t(t)].data(), weights[size_t(t)], n);
            for (const bool opaque : {false, true}) {
                std::vector<uint8_t> plain(n);
                FilterLine(Kernels::Generic, pointers.data(), weights.data(), count, n, opaque,
                           plain.data());
                for (const Kernels k : sets) {
                    std::vector<uint8_t> vector(n);
                    FilterLine(k, pointers.data(), weights.data(), count, n, opaque, vector.data());
                    EXPECT_EQ(plain, vector)
                        << count << " rows of " << n << " opaque " << opaque << " set " << int(k);
                }
                // Adding the rows up one at a time ends the same.
                std::vector<uint8_t> added(n);
                FinishLine(acc.data(), n, opaque, added.data());
                EXPECT_EQ(plain, added) << count << " rows of " << n << " opaque " << opaque;
            }
        }
    }
}
