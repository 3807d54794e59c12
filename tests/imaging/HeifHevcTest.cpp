// Our threaded libde265 decoder against libheif's own, on HEIC files made by
// heif-enc at test time (x265 codes in wavefronts by default, which is what
// the threads decode side by side): the same planes, the same RGB picture,
// and on damaged coded data the same error.

#include "TestEnv.h"

#include "imaging/HeifHevc.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <memory>

using namespace pixolt;

namespace {

constexpr int kWidth = 712, kHeight = 420; // 12 x 7 coding tree blocks of 64

// Gradients with texture, so that every block codes residuals; `alpha` adds
// a soft mask, which HEIC stores as a monochrome picture of its own.
QImage Pattern(bool alpha, bool deep) {
    QImage image(kWidth, kHeight, deep ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int n = (x * 7919 + y * 104729) % 61;
            const int a = alpha ? 255 - (x + y) % 200 : 255;
            image.setPixelColor(x, y,
                                QColor((x * 255) / kWidth, (y * 255) / kHeight, (x ^ y) & 0xFF, a)
                                    .lighter(100 + n));
        }
    return image;
}

QString Encode(const QImage& image, const QStringList& options, const QString& name) {
    if (QStandardPaths::findExecutable("heif-enc").isEmpty()) return {};
    const QString dir = test::MakeTempDir();
    const QString png = dir + "/in.png", heic = dir + "/" + name + ".heic";
    if (!image.save(png)) return {};
    QProcess p;
    p.start("heif-enc", QStringList{"-q", "60"} + options + QStringList{"-o", heic, png});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return heic;
}

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct ImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// What one decoder makes of a file: the error, or the planes of the picture
// as coded (alpha included) and as RGB.
struct Decoded {
    heif_error_code code = heif_error_Ok;
    heif_suberror_code subcode = heif_suberror_Unspecified;
    std::string message;
    QByteArray planes;
    QByteArray rgb;
};

QByteArray Planes(const heif_image* image) {
    QByteArray bytes;
    for (heif_channel c : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr, heif_channel_Alpha,
                           heif_channel_interleaved}) {
        if (!heif_image_has_channel(image, c)) continue;
        int stride = 0;
        const uint8_t* p = heif_image_get_plane_readonly(image, c, &stride);
        const int w = heif_image_get_width(image, c), h = heif_image_get_height(image, c);
        const int bytesPerSample = (heif_image_get_bits_per_pixel_range(image, c) + 7) / 8;
        const int rowBytes = c == heif_channel_interleaved
                                 ? heif_image_get_bits_per_pixel(image, c) / 8 * w
                                 : w * bytesPerSample;
        for (int y = 0; y < h; ++y)
            bytes.append(reinterpret_cast<const char*>(p) + qsizetype(stride) * y, rowBytes);
    }
    return bytes;
}

// threads 0: libheif's own decoder.
Decoded Decode(const QByteArray& file, int threads) {
    Decoded d;
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (threads > 0) decode::UseHevcThreads(context.get(), threads);
    heif_error e = heif_context_read_from_memory_without_copy(context.get(), file.constData(),
                                                              file.size(), nullptr);
    heif_image_handle* handle = nullptr;
    if (e.code == heif_error_Ok) e = heif_context_get_primary_image_handle(context.get(), &handle);
    const auto finish = [&](const heif_error& error) {
        d.code = error.code;
        d.subcode = error.subcode;
        d.message = error.message ? error.message : "";
        if (handle) heif_image_handle_release(handle);
        return d;
    };
    if (e.code != heif_error_Ok) return finish(e);
    for (bool rgb : {false, true}) {
        heif_image* out = nullptr;
        e = rgb ? heif_decode_image(handle, &out, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                    nullptr)
                : heif_decode_image(handle, &out, heif_colorspace_undefined, heif_chroma_undefined,
                                    nullptr);
        std::unique_ptr<heif_image, ImageRelease> image(out);
        if (e.code != heif_error_Ok) return finish(e);
        (rgb ? d.rgb : d.planes) = Planes(image.get());
    }
    return finish(e);
}

void ExpectSame(const Decoded& ours, const Decoded& theirs, int threads) {
    EXPECT_EQ(ours.code, theirs.code) << threads << " threads";
    EXPECT_EQ(ours.subcode, theirs.subcode) << threads << " threads";
    EXPECT_EQ(ours.message, theirs.message) << threads << " threads";
    EXPECT_TRUE(ours.planes == theirs.planes) << threads << " threads";
    EXPECT_TRUE(ours.rgb == theirs.rgb) << threads << " threads";
}

// The coded data of the file's pictures: its mdat box's body.
bool CodedData(const QByteArray& file, qsizetype* start, qsizetype* end) {
    for (qsizetype at = 0; at + 8 <= file.size();) {
        const qsizetype size = qFromBigEndian<quint32>(file.constData() + at);
        if (size < 8 || at + size > file.size()) return false;
        if (file.mid(at + 4, 4) == "mdat") {
            *start = at + 8;
            *end = at + size;
            return true;
        }
        at += size;
    }
    return false;
}

struct Case {
    const char* name;
    bool alpha;
    bool deep;
    QStringList options;
};

const Case kCases[] = {
    {"yuv420", false, false, {}},
    {"yuv444", false, false, {"-p", "chroma=444"}},
    {"alpha", true, false, {}},
    {"ten-bits", false, true, {"-b", "10"}},
};

} // namespace

TEST(HeifHevcTest, ThePicturesAreLibheifsOwn) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = Encode(Pattern(c.alpha, c.deep), c.options, c.name);
        ASSERT_FALSE(path.isEmpty()) << "heif-enc failed (Debian package libheif-examples)";
        const QByteArray file = test::Contents(path);
        const Decoded theirs = Decode(file, 0);
        ASSERT_EQ(theirs.code, heif_error_Ok) << theirs.message;
        ASSERT_FALSE(theirs.planes.isEmpty());
        for (int threads : {1, 3, 8})
            ExpectSame(Decode(file, threads), theirs, threads);
    }
}

// Damage inside the coded rows, where one row's wavefront hands its state to
// the next, in the units' lengths and in the parameter sets: the threads fail
// where libheif's own decoder fails, with its error, and give a picture of
// the same size where it gives one (not the same pixels: libde265 conceals
// damage from memory it never set, so that two runs of libheif's own decoder
// differ there).
TEST(HeifHevcTest, DamagedCodedDataFailsAsLibheifsOwn) {
    const QString path = Encode(Pattern(true, false), {}, "damaged");
    ASSERT_FALSE(path.isEmpty()) << "heif-enc failed (Debian package libheif-examples)";
    const QByteArray file = test::Contents(path);
    qsizetype start = 0, end = 0;
    ASSERT_TRUE(CodedData(file, &start, &end));
    ASSERT_GT(end - start, 4096);
    // The primary picture's parameter sets (VPS, SPS, PPS) in its hvcC box.
    const qsizetype hvcc = file.indexOf("hvcC");
    ASSERT_GT(hvcc, 0);
    struct Damage {
        const char* name;
        qsizetype from; // the first byte changed
        int length;     // bytes changed
        bool zeroed;    // set to zero, else inverted
    };
    const qsizetype coded = end - start;
    const Damage damages[] = {
        {"a few bytes early", start + coded / 5, 6, false},
        {"a run in the middle", start + coded / 2, 200, false},
        {"zeros near the end", start + coded * 4 / 5, 400, true},
        {"the lengths of the units", start, 4, false},
        {"the parameter sets", hvcc + 64, 8, false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        QByteArray damaged = file;
        for (qsizetype i = d.from; i < d.from + d.length && i < damaged.size(); ++i)
            damaged[i] = d.zeroed ? '\0' : char(~damaged[i]);
        const Decoded theirs = Decode(damaged, 0);
        for (int threads : {1, 4}) {
            const Decoded ours = Decode(damaged, threads);
            EXPECT_EQ(ours.code, theirs.code) << threads << " threads";
            EXPECT_EQ(ours.subcode, theirs.subcode) << threads << " threads";
            EXPECT_EQ(ours.message, theirs.message) << threads << " threads";
            EXPECT_EQ(ours.planes.size(), theirs.planes.size()) << threads << " threads";
            EXPECT_EQ(ours.rgb.size(), theirs.rgb.size()) << threads << " threads";
        }
    }
}
