// The decoders against the public conformance and hostile images beside the
// project: every "ok" file decodes at its listed size, every "reject" file
// gives an error with a reason, and no file crashes, hangs or runs away with
// memory (the "either" files may go both ways). A listed file that is missing
// fails the test, so that it never passes for a file refused cleanly.

#include "TestEnv.h"

#include "imaging/Decode.h"
#include "imaging/Encode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentMap>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

#include <sys/resource.h>

using namespace pixolt;

namespace {

struct Row {
    QString file;
    QString format;
    QString expect; // ok, reject, either
    QSize size;
};

std::vector<Row> Manifest() {
    std::vector<Row> rows;
    QFile f(test::TestImage("manifest.tsv"));
    if (!f.open(QIODevice::ReadOnly)) return rows;
    QTextStream in(&f);
    in.readLine(); // header
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split('\t');
        if (cells.size() < 5) continue;
        Row r{cells[0], cells[1], cells[2], {}};
        if (!cells[3].isEmpty()) r.size = QSize(cells[3].toInt(), cells[4].toInt());
        test::TestImage(r.file);
        rows.push_back(r);
    }
    return rows;
}

struct Outcome {
    DecodedImage decoded;
    ImageHeader header;
};

// Holds the address space of this process below a bound while it lives, so
// that a decoder that ignores a file's declared size fails instead of taking
// the machine's memory. Sanitizer builds reserve huge shadow areas and cannot
// run under such a bound.
class AddressSpaceBound {
public:
    explicit AddressSpaceBound(rlim_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
        if (getrlimit(RLIMIT_AS, &old_) == 0) {
            rlimit bounded = old_;
            if (bounded.rlim_max == RLIM_INFINITY || bounded.rlim_max > bytes)
                bounded.rlim_cur = bytes;
            active_ = setrlimit(RLIMIT_AS, &bounded) == 0;
        }
#else
        Q_UNUSED(bytes);
#endif
    }
    ~AddressSpaceBound() {
        if (active_) setrlimit(RLIMIT_AS, &old_);
    }

private:
    rlimit old_{};
    bool active_ = false;
};

bool Is32Bit(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

TEST(DecodeManifest, EveryFileGivesTheExpectedOutcome) {
    const std::vector<Row> rows = Manifest();
    ASSERT_GT(rows.size(), 500u) << "manifest not found under "
                                 << qPrintable(test::TestImagesDir());

    // Several files at once on the thread pool, as the engine decodes.
    std::vector<Outcome> outcomes;
    {
        AddressSpaceBound bound(rlim_t(6) << 30);
        outcomes = QtConcurrent::blockingMapped<std::vector<Outcome>>(rows, [](const Row& r) {
            const QString path = test::TestImagesDir() + "/" + r.file;
            Outcome o;
            o.decoded = DecodeImage(path);
            o.header = ReadImageHeader(path);
            return o;
        });
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(qPrintable(r.file + " [" + r.expect + "]: " + o.decoded.error.detail));
        if (o.decoded.ok()) {
            EXPECT_TRUE(o.decoded.error.detail.isEmpty());
            EXPECT_TRUE(Is32Bit(o.decoded.image)) << o.decoded.image.format();
        } else {
            EXPECT_FALSE(o.decoded.error.detail.isEmpty()) << "failure without a reason";
        }
        if (r.expect == "ok") {
            ASSERT_TRUE(o.decoded.ok());
            EXPECT_EQ(o.decoded.image.size(), r.size);
            EXPECT_EQ(o.decoded.sourceSize, r.size);
            EXPECT_TRUE(o.header.ok()) << qPrintable(o.header.error.detail);
            EXPECT_EQ(o.header.size, r.size);
            EXPECT_EQ(QString::fromLatin1(o.header.format), r.format);
        } else if (r.expect == "reject") {
            EXPECT_FALSE(o.decoded.ok());
        } else if (o.decoded.ok() && r.size.isValid()) {
            // A file some tools decode: when we decode it too, at its size.
            EXPECT_EQ(o.decoded.image.size(), r.size);
        }
    }
}

namespace {

// A JPEG of the corpus with its size: 640 x 428, EXIF orientation 6.
const char* const kPhoto = "jpeg/ok/gdk-pixbuf-bug143608-comment.jpg";

} // namespace

TEST(DecodeJpeg, ShrinksOnLoadToTheSmallestScaleKeepingTwiceTheTarget) {
    const QString path = test::TestImage(kPhoto);
    struct Case {
        QSize target;
        QSize decoded; // ceil(640 M / 8) x ceil(428 M / 8) for the chosen M of 1, 2, 4, 8
    };
    const Case cases[] = {
        {{}, {640, 428}},           // no target: full size
        {{100, 60}, {320, 214}},    // M = 3 would keep 200 x 120, but only 1, 2, 4, 8 are fast
        {{40, 20}, {80, 54}},       // M = 1
        {{320, 100}, {640, 428}},   // twice the width needs the full scale
        {{1000, 1000}, {640, 428}}, // never enlarged by the decoder
        {{160, 10}, {320, 214}},    // M = 4: the wider side decides
    };
    for (const Case& c : cases) {
        const DecodedImage d = DecodeImage(path, c.target);
        ASSERT_TRUE(d.ok()) << qPrintable(d.error.detail);
        EXPECT_EQ(d.image.size(), c.decoded) << c.target.width() << "x" << c.target.height();
        EXPECT_EQ(d.sourceSize, QSize(640, 428)); // always from the header, no EXIF rotation
        // The batch run's memory estimate foresees the same size.
        EXPECT_EQ(DecodedSize(ReadImageHeader(path), c.target), c.decoded);
    }
}

// The batch run takes JPEG rows straight from the decoder: every JPEG of the
// conformance set gives the pixels of a whole decode, or fails where it fails.
TEST(DecodeJpeg, RowByRowGivesTheWholeDecodeOrItsFailure) {
    AddressSpaceBound bound(rlim_t(6) << 30);
    int compared = 0;
    for (const Row& r : Manifest()) {
        if (r.format != "jpeg") continue;
        const QString path = test::TestImagesDir() + "/" + r.file;
        for (const QSize target : {QSize(), QSize(40, 30)}) {
            const DecodedImage whole = DecodeImage(path, target);
            DecodeError error;
            std::unique_ptr<RowStream> rows = OpenJpegRows(path, target, &error);
            bool same = rows != nullptr;
            if (rows) {
                EXPECT_EQ(rows->Size(), DecodedSize(ReadImageHeader(path), target))
                    << r.file.toStdString();
                for (int y = 0; same && y < rows->Size().height(); ++y) {
                    const uchar* line = rows->Row(y);
                    same = line && whole.ok() && whole.image.size() == rows->Size() &&
                           std::memcmp(line, whole.image.constScanLine(y),
                                       size_t(rows->Size().width()) * 4) == 0;
                    if (!line) error = rows->Error();
                }
            }
            if (whole.ok()) {
                EXPECT_TRUE(same) << r.file.toStdString() << ": " << error.detail.toStdString();
                ++compared;
            } else {
                EXPECT_FALSE(same) << r.file.toStdString();
                EXPECT_FALSE(error.detail.isEmpty()) << r.file.toStdString();
            }
        }
    }
    EXPECT_GT(compared, 10);
}

// A progressive file keeps every coefficient until its last scan; a baseline
// one streams. The batch run bounds its memory by this estimate.
TEST(DecodeJpeg, HeaderTellsTheDecoderStoreOfProgressiveFiles) {
    const QString dir = test::MakeTempDir();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const bool progressive : {false, true}) {
        const QString path = dir + (progressive ? "/p.jpg" : "/b.jpg");
        QImageWriter writer(path, "jpeg");
        writer.setProgressiveScanWrite(progressive);
        ASSERT_TRUE(writer.write(picture)) << qPrintable(writer.errorString());
        const ImageHeader header = ReadImageHeader(path);
        ASSERT_TRUE(header.ok()) << qPrintable(header.error.detail);
        // 4:2:0: 8 x 6 luma blocks and 4 x 3 blocks of each chroma component,
        // 64 coefficients of 2 bytes a block.
        EXPECT_EQ(header.decoderBytes, progressive ? 72 * 128 : 0) << progressive;
        EXPECT_EQ(DecodeMemoryEstimate(header, {}), 64 * 48 * 4 + header.decoderBytes);
    }
}

TEST(DecodeJpeg, TruncatedDataIsAnErrorButAMissingEndMarkerIsNot) {
    const QByteArray whole = test::FixtureBytes(test::TestImagesDir() + "/" + kPhoto);
    ASSERT_TRUE(whole.endsWith("\xFF\xD9"));
    EXPECT_TRUE(DecodeImageData(whole.chopped(2)).ok());
    for (double part : {0.95, 0.6, 0.1}) {
        const DecodedImage d = DecodeImageData(whole.left(qsizetype(whole.size() * part)));
        EXPECT_FALSE(d.ok());
        EXPECT_EQ(d.error.detail, "truncated JPEG data") << part;
        EXPECT_EQ(d.sourceSize, QSize(640, 428));
    }
}

TEST(DecodeErrors, SayWhatIsWrong) {
    EXPECT_EQ(DecodeImageData(QByteArray("just some text, not a picture")).error.detail,
              "not a supported image");
    EXPECT_EQ(DecodeImageData(QByteArray()).error.detail, "empty file");
    const DecodedImage missing = DecodeImage(test::MakeTempDir() + "/nothing-here.png");
    EXPECT_TRUE(missing.error.detail.startsWith("cannot open the file"))
        << qPrintable(missing.error.detail);
    EXPECT_FALSE(ReadImageHeader(test::MakeTempDir() + "/nothing-here.png").ok());

    // The content decides, not the name: a PNG named .jpg is read as PNG.
    const QString png = test::TestImage("png/ok/pngsuite-basn2c16.png");
    const QString renamed = test::MakeTempDir() + "/picture.jpg";
    ASSERT_TRUE(QFile::copy(png, renamed));
    EXPECT_TRUE(DecodeImage(renamed).ok());
    EXPECT_EQ(ReadImageHeader(renamed).format, "png");

    const DecodedImage bomb = DecodeImage(test::TestImage("jpeg/bad/gdk-pixbuf-issue205.jpg"));
    EXPECT_EQ(bomb.error.detail,
              "image too large: 64250 x 64250 pixels exceed the limit of 100 million");
}

TEST(DecodeFormats, GiveRgb32WhenOpaqueAndPremultipliedWithTransparency) {
    EXPECT_EQ(DecodeImage(test::TestImage("png/ok/pngsuite-basn2c16.png")).image.format(),
              QImage::Format_RGB32);
    const DecodedImage alpha = DecodeImage(test::TestImage("png/ok/pngsuite-basn6a08.png"));
    EXPECT_EQ(alpha.image.format(), QImage::Format_ARGB32_Premultiplied);
    // A palette with a tRNS chunk.
    EXPECT_EQ(DecodeImage(test::TestImage("png/ok/pngsuite-tp1n3p08.png")).image.format(),
              QImage::Format_ARGB32_Premultiplied);
    // CMYK (Adobe, inverted) JPEG: the corpus file's top-left pixel.
    const DecodedImage cmyk =
        DecodeImage(test::TestImage("jpeg/ok/jpeg-decoder-mozilla-jpg-cmyk-2.jpg"));
    ASSERT_TRUE(cmyk.ok());
    EXPECT_EQ(cmyk.image.format(), QImage::Format_RGB32);
}

namespace {

// Where a GIF's first frame's data blocks start (their length bytes) and
// where the terminator that closes them stands.
struct GifData {
    std::vector<qsizetype> blocks;
    qsizetype terminator = -1;
};

GifData FirstFrameData(const QByteArray& gif) {
    GifData d;
    auto at = [&](qsizetype i) { return i < gif.size() ? uchar(gif[i]) : 0; };
    qsizetype p = 13;
    if (at(10) & 0x80) p += 3 * (2 << (at(10) & 7));
    while (p < gif.size() && at(p) == 0x21) { // extensions
        p += 2;
        while (at(p))
            p += at(p) + 1;
        ++p;
    }
    if (at(p) != 0x2C) return d;
    const uchar flags = at(p + 9);
    p += 10;
    if (flags & 0x80) p += 3 * (2 << (flags & 7));
    ++p; // the LZW code size
    while (p < gif.size() && at(p)) {
        d.blocks.push_back(p);
        p += at(p) + 1;
    }
    d.terminator = p;
    return d;
}

} // namespace

// A GIF whose data ends early (a download cut off, a writer that left out
// the end) is its picture when every pixel was decoded before the end; a
// frame that loses pixels is refused as cut short, never padded out.
TEST(DecodeGif, AFrameWholeBeforeItsDataEndsIsThePicture) {
    QImage picture(61, 37, QImage::Format_RGB32);
    QRandomGenerator random(5);
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                            qRgb(240, 240, 240)};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colours[random.bounded(4)]);
    QString error;
    const QByteArray gif = EncodeImage(picture, *FindEncoder("image/gif"), nullptr, &error);
    ASSERT_FALSE(gif.isEmpty()) << error.toStdString();
    const GifData data = FirstFrameData(gif);
    ASSERT_GE(data.blocks.size(), 2u);
    ASSERT_EQ(data.terminator, gif.size() - 2) << "the frame's data, its terminator, the trailer";
    const DecodedImage whole = DecodeImageData(gif);
    ASSERT_TRUE(whole.ok()) << whole.error.detail.toStdString();

    // The last block says it holds more than the file does: what is missing
    // lies after the frame's end code.
    QByteArray longLast = gif.left(data.terminator);
    const qsizetype last = data.blocks.back();
    longLast[last] = char(std::min(255, uchar(longLast[last]) + 40));

    const struct {
        const char* name;
        QByteArray file;
        bool whole;
    } cases[] = {
        {"without the trailer", gif.left(gif.size() - 1), true},
        {"without the terminator and the trailer", gif.left(data.terminator), true},
        {"a last block longer than the file", longLast, true},
        // Cut in the codes of the last pixels, halfway, in the first block.
        {"without the last 4 bytes of its codes", gif.left(data.terminator - 4), false},
        {"cut halfway", gif.left(gif.size() / 2), false},
        {"cut in the first block", gif.left(data.blocks.front() + 10), false},
    };
    const QString dir = test::MakeTempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/cut.gif";
        test::WriteBytes(path, c.file);
        for (const DecodedImage& d : {DecodeImageData(c.file), DecodeImage(path)}) {
            if (c.whole) {
                ASSERT_TRUE(d.ok()) << d.error.detail.toStdString();
                EXPECT_EQ(d.image, whole.image);
            } else {
                EXPECT_FALSE(d.ok());
                EXPECT_EQ(d.error.kind, DecodeErrorKind::Truncated) << d.error.detail.toStdString();
            }
        }
    }
}

// A BMP header of a size none of the format's versions has is refused, as
// the format's readers refuse it: its fields cannot be told from what follows.
// The sizes of the versions are read, the shortest OS/2 2.x header too.
TEST(DecodeBmp, AHeaderOfAnUnknownSizeIsRefused) {
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 230));
    QString error;
    const QByteArray bmp = EncodeImage(picture, *FindEncoder("image/bmp"), nullptr, &error);
    ASSERT_FALSE(bmp.isEmpty()) << error.toStdString();
    ASSERT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 14), 40u);
    auto withHeaderSize = [&](quint32 size) {
        QByteArray b = bmp;
        qToLittleEndian(size, b.data() + 14);
        return b;
    };
    auto header = [](const QByteArray& b) {
        QBuffer buffer;
        buffer.setData(b);
        buffer.open(QIODevice::ReadOnly);
        return ReadImageHeader(buffer);
    };
    for (quint32 size : {16u, 40u}) { // the pixels are found by the file header's offset
        SCOPED_TRACE(size);
        const DecodedImage d = DecodeImageData(withHeaderSize(size));
        ASSERT_TRUE(d.ok()) << d.error.detail.toStdString();
        EXPECT_EQ(d.image.pixel(3, 2), qRgb(10, 120, 230));
        EXPECT_TRUE(header(withHeaderSize(size)).ok());
    }
    for (quint32 size : {20u, 24u, 32u, 41u, 44u, 48u, 100u, 128u}) {
        SCOPED_TRACE(size);
        const DecodedImage d = DecodeImageData(withHeaderSize(size));
        EXPECT_FALSE(d.ok());
        EXPECT_EQ(d.error.kind, DecodeErrorKind::Damaged) << d.error.detail.toStdString();
        EXPECT_EQ(header(withHeaderSize(size)).error.kind, DecodeErrorKind::Damaged);
    }
}
