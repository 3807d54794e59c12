// A source that becomes shorter while it is read (a file still being copied,
// a cut download) gives that file's failure, never the end of the process:
// no decoder and no photo information read maps the file itself. Each case
// runs in a child process, so that a crash (SIGBUS on a page past the new
// end of a mapping) is this test's failure and the other cases still run.

#include "TestEnv.h"

#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "imaging/ExivSourceIo.h"
#include "imaging/Formats.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace pixolt;

namespace {

// A file that cuts itself to `keep` bytes at its `reads`-th read or at the
// first read that passes byte `past`, whichever comes first. It is read
// unbuffered, so that every read of the decoder reaches the file; after the
// cut the file is shorter than when the decoder started on it.
class ShrinkingFile : public QFile {
public:
    ShrinkingFile(const QString& path, int reads, qint64 past, qint64 keep)
        : QFile(path), reads_(reads), past_(past), keep_(keep) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 from = pos();
        const qint64 n = QFile::readData(data, maxSize);
        if (!cut_ && n > 0 && (++count_ >= reads_ || from + n > past_)) {
            cut_ = true;
            // The descriptor is read-only: the file is cut by its name.
            if (::truncate(QFile::encodeName(fileName()).constData(), keep_) != 0) std::abort();
        }
        return n;
    }

private:
    const int reads_;
    const qint64 past_;
    const qint64 keep_;
    int count_ = 0;
    bool cut_ = false;
};

// Noise, so that the compressed formats are about as long as the pixels and
// a cut lands in them; large enough to span many pages of memory.
QImage Noise() {
    QImage image(384, 256, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

QByteArray Encoded(const char* format, const EncoderParameters* parameters) {
    const ImageFormat* f = FormatNamed(format);
    if (!f) return {};
    EncodeRequest request;
    request.parameters = parameters;
    request.iconSize = QSize(256, 256);
    QString error;
    return EncodeFrame(Noise(), *f, request, &error);
}

// A file of a format the program does not write, made by the format's own
// encoder from the noise; empty when the tool is missing or fails.
QByteArray MadeBy(const char* tool, const QStringList& options, const char* extension) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return {};
    const QString dir = test::MakeTempDir();
    const QString in = dir + "/in.png", out = dir + "/out" + extension;
    Noise().save(in);
    QProcess p;
    p.start(tool, QStringList{in} + options + QStringList{out});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    return test::Contents(out);
}

struct Cut {
    const char* name;
    int reads;
    double past; // of the file's length
    double keep;
};

const Cut kCuts[] = {
    // The format is told by a first read, which the decoder reads again: at
    // its own first read it finds the file as it was, then a file of 16
    // bytes. A decoder that mapped the file has mapped it whole by then.
    {"after the header", 2, 1.0, 0.0},
    // Halfway through the pixels.
    {"halfway", 1 << 30, 0.5, 0.5},
};

} // namespace

TEST(ChangingSource, AFileCutWhileItIsDecodedFailsCleanly) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EncoderParameters tiffNone, tiffLzw;
    ParamTIFF(tiffNone, 4);
    ParamTIFF(tiffLzw, 0);
    const struct Source {
        const char* name;
        const char* format;
        const EncoderParameters* parameters;
        QByteArray made = {}; // of the formats the program does not write
    } sources[] = {
        {"uncompressed TIFF", "tiff", &tiffNone},
        {"LZW TIFF", "tiff", &tiffLzw},
        {"JPEG", "jpeg", nullptr},
        {"PNG", "png", nullptr},
        {"GIF", "gif", nullptr},
        {"BMP", "bmp", nullptr},
        {"ICO", "ico", nullptr},
        {"WebP", "webp", nullptr},
        {"AVIF", "avif", nullptr},
        // Debian's libheif-examples and libjxl-tools, test dependencies.
        {"HEIC", nullptr, nullptr, MadeBy("heif-enc", {"-q", "90", "-o"}, ".heic")},
        {"JPEG XL", nullptr, nullptr, MadeBy("cjxl", {"-d", "1", "--quiet"}, ".jxl")},
    };
    const QString dir = test::MakeTempDir();
    for (const Source& s : sources) {
        const QByteArray bytes = s.format ? Encoded(s.format, s.parameters) : s.made;
        ASSERT_GT(bytes.size(), 4096) << s.name << ": no file (for HEIC and JPEG XL: heif-enc and "
                                      << "cjxl of the Debian packages libheif-examples and "
                                      << "libjxl-tools)";
        for (const Cut& cut : kCuts) {
            SCOPED_TRACE(testing::Message() << s.name << ", cut " << cut.name);
            const QString path = dir + "/source";
            test::WriteBytes(path, bytes);
            const qint64 past = qint64(cut.past * double(bytes.size()));
            const qint64 keep = std::max<qint64>(16, qint64(cut.keep * double(bytes.size())));
            // 0: a picture (read whole before the cut) or a failure with a
            // reason; 2: a failure without one. A crash is a signal.
            EXPECT_EXIT(
                {
                    ShrinkingFile file(path, cut.reads, past, keep);
                    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) std::_Exit(3);
                    const DecodedImage decoded = DecodeImageDevice(file);
                    std::_Exit(!decoded.ok() && decoded.error.detail.isEmpty() ? 2 : 0);
                },
                testing::ExitedWithCode(0), "");
            test::WriteBytes(path, bytes);
            EXPECT_EXIT(
                {
                    ShrinkingFile file(path, cut.reads, past, keep);
                    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) std::_Exit(3);
                    const ImageHeader header = ReadImageHeader(file);
                    std::_Exit(header.error.failed() && header.error.detail.isEmpty() ? 2 : 0);
                },
                testing::ExitedWithCode(0), "");
        }
    }
}

// exiv2 parses a TIFF source's photo information from a mapping of the whole
// file; what it is handed instead is a copy, which a cut leaves whole, and
// which is as long as any size exiv2 was told before.
TEST(ChangingSource, PhotoInfoReadsACopyThatOutlivesACut) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString path = test::MakeTempDir() + "/source.tif";
    QByteArray bytes(1 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    test::WriteBytes(path, bytes);
    EXPECT_EXIT(
        {
            SourceFileIo io(QFile::encodeName(path).toStdString());
            if (io.open() != 0) std::_Exit(3);
            const size_t told = io.size(); // before the cut, as exiv2 may ask first
            if (::truncate(QFile::encodeName(path).constData(), 16) != 0) std::_Exit(3);
            const Exiv2::byte* data = io.mmap();
            if (io.size() != told) std::_Exit(4);
            unsigned sum = 0;
            for (size_t i = 0; i < told; ++i) // every page of it
                sum += data[i];
            // The 16 bytes still there, zeros after them.
            for (size_t i = 0; i < 16; ++i)
                if (data[i] != Exiv2::byte(i * 7)) std::_Exit(5);
            std::_Exit(data[told - 1] == 0 && sum > 0 ? 0 : 6);
        },
        testing::ExitedWithCode(0), "");

    // A cut after the copy was made leaves the copy as it was.
    test::WriteBytes(path, bytes);
    EXPECT_EXIT(
        {
            SourceFileIo io(QFile::encodeName(path).toStdString());
            if (io.open() != 0) std::_Exit(3);
            const Exiv2::byte* data = io.mmap();
            if (::truncate(QFile::encodeName(path).constData(), 16) != 0) std::_Exit(3);
            for (size_t i = 0; i < io.size(); ++i)
                if (data[i] != Exiv2::byte(i * 7)) std::_Exit(5);
            std::_Exit(io.size() == size_t(bytes.size()) ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}
