// The GIF animation writer alone, on frames already drawn: the same frames
// go to it and to another encoder, so that size, time and look compare the
// encoders and nothing before them. bench/animations_gif.sh runs it.
//
//   animations_encode encode OUT.gif FRAME.png...   bytes and milliseconds
//   animations_encode psnr ANIMATION FRAME.png...   PSNR of its frames
//
// The PSNR is over all frames together (R, G, B), the decoded animation
// against the frames as given before any palette.
#include "imaging/Animation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace pixolt;

namespace {

std::vector<QImage> LoadFrames(int argc, char** argv, int first) {
    std::vector<QImage> frames;
    for (int i = first; i < argc; ++i) {
        QImage image(QString::fromLocal8Bit(argv[i]));
        if (image.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return {};
        }
        frames.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
    return frames;
}

int Encode(const char* out, const std::vector<QImage>& frames) {
    Animation animation;
    animation.fromPalette = true; // the workload's frames are drawn from GIFs
    for (const QImage& f : frames)
        animation.frames.push_back({f, 80});
    QElapsedTimer timer;
    timer.start();
    QString error;
    const QByteArray bytes = EncodeGifAnimation(animation, &error);
    const qint64 ms = timer.elapsed();
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QFile file(QString::fromLocal8Bit(out));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    std::printf("%lld %lld\n", static_cast<long long>(bytes.size()), static_cast<long long>(ms));
    return 0;
}

int Psnr(const char* path, const std::vector<QImage>& frames) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    double squares = 0;
    qint64 samples = 0;
    size_t index = 0;
    bool sameSize = true;
    const AnimationInfo info = DecodeAnimation(file, [&](const AnimationFrame& frame) {
        if (index >= frames.size()) return false;
        const QImage shown = frame.image.convertToFormat(QImage::Format_RGB32);
        const QImage& given = frames[index++];
        if (shown.size() != given.size()) return sameSize = false;
        for (int y = 0; y < shown.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(given.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x) {
                const int d[3] = {qRed(a[x]) - qRed(b[x]), qGreen(a[x]) - qGreen(b[x]),
                                  qBlue(a[x]) - qBlue(b[x])};
                squares += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            }
            samples += 3 * shown.width();
        }
        return true;
    });
    if (!info.ok() || !sameSize || index != frames.size()) {
        std::fprintf(stderr, "%s: %zu frames of %zu compared\n", path, index, frames.size());
        return 1;
    }
    const double mse = squares / double(samples);
    std::printf("%.3f\n", mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s encode OUT.gif FRAME...\n       %s psnr GIF FRAME...\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::vector<QImage> frames = LoadFrames(argc, argv, 3);
    if (frames.empty()) return 1;
    if (std::strcmp(argv[1], "encode") == 0) return Encode(argv[2], frames);
    if (std::strcmp(argv[1], "psnr") == 0) return Psnr(argv[2], frames);
    return 2;
}
