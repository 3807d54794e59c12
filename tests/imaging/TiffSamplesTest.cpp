// TIFF pages libtiff's RGBA interface refuses (12, 24 and 32-bit integers,
// floating point, 16-bit CMYK, odd widths) read as their own samples, in
// strips and tiles, one plane or one a sample, either byte order; and a CMYK
// page with a profile takes the profile's colours as a CMYK JPEG does.

#include "ColourFixtures.h"
#include "TestEnv.h"

#include "imaging/Decode.h"

#include <QFloat16>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace pixolt;

namespace {

constexpr int kWidth = 24, kHeight = 20; // tiles of 16 leave a part on each edge

// The 8-bit level a channel of the reference picture holds at a pixel.
int Level(int x, int y, int s) {
    return (x * 11 + y * 13 + s * 71) % 256;
}
int AlphaLevel(int x, int y) {
    return (x * 10 + y * 7 + 20) % 256;
}

struct Layout {
    const char* name;
    int bits;
    int format; // SAMPLEFORMAT_*
    int photometric;
    int colours;
    int alpha; // EXTRASAMPLE_* of a sample after the colours, -1 for none
    bool planar;
    bool tiled;
    bool bigEndian;
    double low = 0.0, high = 1.0; // a float page's SMin/SMaxSampleValue, when high != 1
};

std::ostream& operator<<(std::ostream& os, const Layout& l) {
    return os << l.name;
}

// Appends `value` of `bits` bits to a row packed from the highest bit.
struct BitWriter {
    std::vector<uchar>& bytes;
    quint64 at = 0;
    void Put(quint64 value, int bits) {
        for (int b = bits - 1; b >= 0; --b, ++at) {
            if (at % 8 == 0) bytes.push_back(0);
            if ((value >> b) & 1) bytes.back() |= uchar(0x80 >> (at % 8));
        }
    }
};

// The stored sample for an 8-bit level.
void PutSample(std::vector<uchar>& row, BitWriter& packed, const Layout& l, int level) {
    if (l.format == SAMPLEFORMAT_IEEEFP) {
        const double v = l.low + (l.high - l.low) * level / 255.0;
        if (l.bits == 16) {
            const qfloat16 h = qfloat16(float(v));
            row.insert(row.end(), reinterpret_cast<const uchar*>(&h),
                       reinterpret_cast<const uchar*>(&h) + 2);
        } else if (l.bits == 32) {
            const float f = float(v);
            row.insert(row.end(), reinterpret_cast<const uchar*>(&f),
                       reinterpret_cast<const uchar*>(&f) + 4);
        } else {
            row.insert(row.end(), reinterpret_cast<const uchar*>(&v),
                       reinterpret_cast<const uchar*>(&v) + 8);
        }
        return;
    }
    const quint64 max = (quint64(1) << l.bits) - 1;
    const quint64 v = (quint64(level) * max + 127) / 255;
    // libtiff takes 16, 24 and 32-bit samples in the machine's byte order
    // and swaps them for a file of the other order itself.
    if (l.bits == 16 || l.bits == 32 || l.bits == 24) {
        const quint32 w = quint32(v);
        const auto* p = reinterpret_cast<const uchar*>(&w);
        row.insert(row.end(), p, p + l.bits / 8);
        return;
    }
    packed.Put(v, l.bits);
}

// The page as a file, made with libtiff.
QByteArray Write(const Layout& l, const QByteArray& profile = {}) {
    const QString path = test::MakeTempDir() + "/page.tif";
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), l.bigEndian ? "wb" : "wl");
    if (!tif) return {};
    const int samples = l.colours + (l.alpha >= 0 ? 1 : 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, l.format);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (l.alpha >= 0) {
        const uint16_t kind = uint16_t(l.alpha);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (l.high != 1.0) {
        TIFFSetField(tif, TIFFTAG_SMINSAMPLEVALUE, l.low);
        TIFFSetField(tif, TIFFTAG_SMAXSAMPLEVALUE, l.high);
    }
    if (!profile.isEmpty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    const int planes = l.planar ? samples : 1;
    // Row `y` of plane `p`: all samples of each pixel, or the one sample.
    auto row = [&](int y, int p) {
        std::vector<uchar> bytes;
        BitWriter packed{bytes};
        for (int x = 0; x < kWidth; ++x)
            for (int s = 0; s < samples; ++s) {
                if (l.planar && s != p) continue;
                const bool isAlpha = s == l.colours;
                int level = isAlpha ? AlphaLevel(x, y) : Level(x, y, s);
                if (!isAlpha && l.alpha == EXTRASAMPLE_ASSOCALPHA)
                    level = (level * AlphaLevel(x, y) + 127) / 255;
                PutSample(bytes, packed, l, level);
            }
        return bytes;
    };
    bool ok = true;
    if (l.tiled) {
        constexpr int kTile = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
        const tmsize_t tileBytes = TIFFTileSize(tif);
        const tmsize_t tileRow = TIFFTileRowSize(tif);
        for (int p = 0; p < planes; ++p)
            for (int ty = 0; ty < kHeight; ty += kTile)
                for (int tx = 0; tx < kWidth; tx += kTile) {
                    std::vector<uchar> tile(size_t(tileBytes), 0);
                    for (int r = 0; r < kTile && ty + r < kHeight; ++r) {
                        const std::vector<uchar> full = row(ty + r, p);
                        const size_t from = size_t(tx / kTile) * size_t(tileRow);
                        const size_t n = std::min(size_t(tileRow), full.size() - from);
                        std::memcpy(tile.data() + size_t(r) * size_t(tileRow), full.data() + from,
                                    n);
                    }
                    ok = ok && TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0,
                                             uint16_t(p)) >= 0;
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 3); // several strips, the last one short
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < kHeight; ++y) {
                std::vector<uchar> bytes = row(y, p);
                ok = ok && TIFFWriteScanline(tif, bytes.data(), uint32_t(y), uint16_t(p)) >= 0;
            }
    }
    TIFFClose(tif);
    return ok ? test::Contents(path) : QByteArray();
}

// What the reader is to give for the reference picture under `l`, straight
// alpha.
QRgb Expected(const Layout& l, int x, int y) {
    const int a = l.alpha >= 0 ? AlphaLevel(x, y) : 255;
    if (l.photometric == PHOTOMETRIC_SEPARATED) {
        const int k = 255 - Level(x, y, 3);
        return qRgba(k * (255 - Level(x, y, 0)) / 255, k * (255 - Level(x, y, 1)) / 255,
                     k * (255 - Level(x, y, 2)) / 255, a);
    }
    if (l.colours == 1) {
        const int v = Level(x, y, 0);
        const int shown = l.photometric == PHOTOMETRIC_MINISWHITE ? 255 - v : v;
        return qRgba(shown, shown, shown, a);
    }
    return qRgba(Level(x, y, 0), Level(x, y, 1), Level(x, y, 2), a);
}

// The levels a sample of `bits` can hold are coarser than 8 bits below 8,
// and a half float holds about 11 bits.
int Tolerance(const Layout& l) {
    if (l.format != SAMPLEFORMAT_IEEEFP && l.bits < 8) return 255 / ((1 << l.bits) - 1) / 2 + 1;
    return l.alpha == EXTRASAMPLE_ASSOCALPHA ? 3 : 1;
}

class TiffSamples : public testing::TestWithParam<Layout> {};

TEST_P(TiffSamples, ReadAsTheirLevels) {
    const Layout& l = GetParam();
    const QByteArray bytes = Write(l);
    ASSERT_FALSE(bytes.isEmpty()) << "libtiff wrote no file";
    const QString path = test::MakeTempDir() + "/in.tif";
    test::WriteBytes(path, bytes);
    // From a file, as a conversion reads it, and from memory.
    for (const DecodedImage& d : {DecodeImage(path), DecodeImageData(bytes)}) {
        ASSERT_TRUE(d.ok()) << d.error.detail.toStdString();
        ASSERT_EQ(d.image.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(d.image.format(),
                  l.alpha >= 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        const int tolerance = Tolerance(l);
        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb want = qPremultiply(Expected(l, x, y));
                const QRgb got = d.image.pixel(x, y);
                const int gap = std::max(test::ChannelDistance(got, want),
                                         std::abs(qAlpha(got) - qAlpha(want)));
                worst = std::max(worst, gap);
                if (gap > tolerance) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " for "
                                  << want;
                    return;
                }
            }
        EXPECT_LE(worst, tolerance);
    }
}

constexpr int U = SAMPLEFORMAT_UINT, I = SAMPLEFORMAT_INT, F = SAMPLEFORMAT_IEEEFP;
constexpr int Grey = PHOTOMETRIC_MINISBLACK, White = PHOTOMETRIC_MINISWHITE, Rgb = PHOTOMETRIC_RGB,
              Cmyk = PHOTOMETRIC_SEPARATED;
constexpr int Unass = EXTRASAMPLE_UNASSALPHA, Assoc = EXTRASAMPLE_ASSOCALPHA;

INSTANTIATE_TEST_SUITE_P(
    Tiff, TiffSamples,
    testing::Values(
        Layout{"rgb_12bit", 12, U, Rgb, 3, -1, false, false, false},
        Layout{"rgb_12bit_big_endian_tiled", 12, U, Rgb, 3, -1, false, true, true},
        Layout{"grey_10bit_planar_alpha", 10, U, Grey, 1, Unass, true, false, false},
        Layout{"white_5bit", 5, U, White, 1, -1, false, false, false},
        Layout{"rgb_2bit", 2, U, Rgb, 3, -1, false, false, false},
        Layout{"grey_24bit_big_endian", 24, U, Grey, 1, -1, false, false, true},
        Layout{"grey_32bit", 32, U, Grey, 1, -1, false, true, false},
        Layout{"rgb_32bit_signed_planar", 32, I, Rgb, 3, -1, true, false, true},
        Layout{"rgba_32bit_float_premultiplied", 32, F, Rgb, 3, Assoc, false, false, false},
        Layout{"rgb_32bit_float_big_endian_tiled", 32, F, Rgb, 3, -1, false, true, true},
        Layout{"grey_16bit_float", 16, F, Grey, 1, -1, false, false, false},
        Layout{"grey_64bit_float_planar", 64, F, Grey, 1, -1, true, false, true},
        // A page that says its values span -50 to 400.
        Layout{"grey_32bit_float_range", 32, F, Grey, 1, -1, false, false, false, -50.0, 400.0},
        Layout{"cmyk_16bit", 16, U, Cmyk, 4, -1, false, false, false},
        Layout{"cmyk_16bit_alpha_planar", 16, U, Cmyk, 4, Unass, true, true, true}),
    [](const testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

// A CMYK page with its printer profile takes the profile's colours, as
// transicc gives them; without one it keeps the plain ink formula (the RGBA
// interface's own, which reads such pages as it always has).
TEST(TiffSamples, CmykWithAProfileTakesItsColours) {
    const QString dir = test::MakeTempDir();
    const QByteArray profile = test::CmykProfile();
    const QString profilePath = dir + "/cmyk.icc";
    test::WriteBytes(profilePath, profile);
    for (int bits : {8, 16}) {
        SCOPED_TRACE(testing::Message() << bits << "-bit");
        const Layout l{"cmyk", bits, U, Cmyk, 4, -1, false, false, false};
        const QString tagged = dir + "/tagged.tif", plain = dir + "/plain.tif";
        test::WriteBytes(tagged, Write(l, profile));
        test::WriteBytes(plain, Write(l));
        const DecodedImage withProfile = DecodeImage(tagged);
        const DecodedImage without = DecodeImage(plain);
        ASSERT_TRUE(withProfile.ok()) << withProfile.error.detail.toStdString();
        ASSERT_TRUE(without.ok()) << without.error.detail.toStdString();
        EXPECT_EQ(withProfile.image.format(), QImage::Format_RGB32);

        std::vector<std::array<double, 4>> inks;
        std::vector<QPoint> where;
        for (int y = 0; y < kHeight; y += 7)
            for (int x = 0; x < kWidth; x += 5) {
                where.push_back({x, y});
                inks.push_back({Level(x, y, 0) * 100.0 / 255, Level(x, y, 1) * 100.0 / 255,
                                Level(x, y, 2) * 100.0 / 255, Level(x, y, 3) * 100.0 / 255});
            }
        const std::vector<QRgb> expected = test::Transicc(profilePath, inks, true);
        ASSERT_EQ(expected.size(), inks.size()) << "transicc gave no values";
        int moved = 0;
        for (size_t i = 0; i < where.size(); ++i) {
            const QRgb got = withProfile.image.pixel(where[i]);
            // lcms2's 8-bit transform interpolates a sampled table: a few
            // units from transicc's exact values where the inks are heaviest.
            EXPECT_LE(test::ChannelDistance(got, expected[i]), 3)
                << "at " << where[i].x() << "," << where[i].y() << ": " << std::hex << got
                << " transicc " << expected[i];
            const QRgb formula = Expected(l, where[i].x(), where[i].y());
            EXPECT_LE(test::ChannelDistance(without.image.pixel(where[i]), formula), 1);
            moved = std::max(moved, test::ChannelDistance(got, formula));
        }
        EXPECT_GT(moved, 10) << "the profile changed nothing";
    }
}

} // namespace
