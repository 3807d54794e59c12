// Times each stage of the engine on the real-photo set (bench/photos.sh):
// JPEG decode at full size and with shrink-on-load for a 1280-wide target,
// the resampler, the Sharpen filter, and the encoders. One thread, each
// stage repeated over every photo; prints milliseconds per photo and
// megapixels per second.
//
//   stages_bench [PHOTO...]      (default: bench/photos/jpeg/*)
#include "imageops/Filters.h"
#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "imaging/Formats.h"
#include "imaging/Resample.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <vector>

using namespace pixolt;

namespace {
struct Stage {
    const char* name;
    double ms = 0;
    double megapixels = 0;
};

QSize Target1280(QSize s) {
    return QSize(1280, int((long double)1280 * s.height() / s.width()));
}

void Print(const Stage& s, int n) {
    std::printf("  %-34s %9.1f ms/photo %9.1f MP/s\n", s.name, s.ms / n,
                s.ms > 0 ? s.megapixels / (s.ms / 1000.0) : 0.0);
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    if (files.isEmpty()) {
        const QDir d(QStringLiteral(PIXOLT_BENCH_DIR "/photos/jpeg"));
        for (const QString& f : d.entryList(QDir::Files, QDir::Name))
            files << d.filePath(f);
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "no photos: run bench/photos.sh first\n");
        return 2;
    }

    Stage full{"decode JPEG, full size"}, shrink{"decode JPEG, shrink-on-load"},
        resample{"resample to 1280 wide"}, sharpen{"Sharpen filter, 1280 wide"},
        jpeg{"encode JPEG q80, 1280 wide"}, png{"encode PNG, 1280 wide"};
    EncoderParameters q80;
    ParamJPEG(q80, 80);
    const ImageEncoder* jpegEnc = FindEncoder(QStringLiteral("image/jpeg"));
    const ImageEncoder* pngEnc = FindEncoder(QStringLiteral("image/png"));
    QElapsedTimer t;
    int n = 0;
    for (const QString& f : files) {
        t.start();
        DecodedImage whole = DecodeImage(f);
        full.ms += t.nsecsElapsed() / 1e6;
        if (!whole.ok()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(f), qPrintable(whole.error.detail));
            continue;
        }
        ++n;
        const QSize src = whole.sourceSize;
        const QSize target = Target1280(src);
        full.megapixels += src.width() * double(src.height()) / 1e6;

        t.start();
        DecodedImage small = DecodeImage(f, target);
        shrink.ms += t.nsecsElapsed() / 1e6;
        shrink.megapixels += src.width() * double(src.height()) / 1e6;

        QImage frame(target, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        AxisAlignedMap map;
        map.scaleX = double(target.width()) / small.image.width();
        map.scaleY = double(target.height()) / small.image.height();
        t.start();
        ResampleAxisAligned(small.image, frame, map);
        resample.ms += t.nsecsElapsed() / 1e6;
        resample.megapixels += small.image.width() * double(small.image.height()) / 1e6;

        const double outMp = target.width() * double(target.height()) / 1e6;
        QImage filtered = frame;
        t.start();
        FilterImage(filtered, 4);
        sharpen.ms += t.nsecsElapsed() / 1e6;
        sharpen.megapixels += outMp;

        QString error;
        t.start();
        EncodeImage(frame, *jpegEnc, &q80, &error);
        jpeg.ms += t.nsecsElapsed() / 1e6;
        jpeg.megapixels += outMp;
        t.start();
        EncodeImage(frame, *pngEnc, nullptr, &error);
        png.ms += t.nsecsElapsed() / 1e6;
        png.megapixels += outMp;
    }
    std::printf("%d photos, one thread\n", n);
    for (const Stage* s : {&full, &shrink, &resample, &sharpen, &jpeg, &png})
        Print(*s, n);
    return 0;
}
