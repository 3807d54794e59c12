// The animation writers alone, on frames already drawn: the same frames
// go to ours and to another encoder (or to libwebp under other settings),
// so that size, time and look compare the encoders and nothing before them.
// bench/animations_gif.sh and bench/animations_webp.sh run it.
//
//   animations_encode encode OUT.gif FRAME.png...   bytes and milliseconds
//   animations_encode webp OUT.webp Q FRAME.png...  ours at quality Q: the same
//   animations_encode webpx OUT.webp Q KNOBS FRAME.png...
//       libwebp's animation encoder lossy at Q under KNOBS, comma-separated
//       name=value: m (method), sns, f (filter strength), sharp (filter
//       sharpness), seg (segments), pre (preprocessing), autof (autofilter),
//       plimit (partition limit), minsize, mixed, kmin, kmax, sharpyuv,
//       argb (0: the frames imported as YUV 4:2:0 and turned back into ARGB
//       by the animation encoder, as a caller without use_argb has it)
//   animations_encode psnr ANIMATION FRAME.png...   PSNR of its frames
//   animations_encode psnrdirs DIR_A DIR_B          PSNR of DIR_A's frames
//       (f00.png, f01.png, ... as far as both have them) against DIR_B's
//
// The PSNR is over all frames together (R, G, B), the decoded animation
// against the frames as given before any palette.
#include "imaging/Animation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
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

bool Save(const char* out, const QByteArray& bytes) {
    QFile file(QString::fromLocal8Bit(out));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int EncodeWebp(const char* out, int quality, const std::vector<QImage>& frames) {
    Animation animation;
    for (const QImage& f : frames)
        animation.frames.push_back({f, 80});
    QElapsedTimer timer;
    timer.start();
    QString error;
    WebpAnimMode used = WebpAnimMode::Lossy;
    const QByteArray bytes = EncodeWebpAnimation(animation, quality, &error, &used);
    const qint64 ms = timer.elapsed();
    if (bytes.isEmpty() || !Save(out, bytes)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld %lld\n", static_cast<long long>(bytes.size()), static_cast<long long>(ms));
    return 0;
}

std::map<std::string, int> ParseKnobs(const char* text) {
    std::map<std::string, int> knobs;
    std::string all(text);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(',', at);
        if (end == std::string::npos) end = all.size();
        const std::string item = all.substr(at, end - at);
        const size_t eq = item.find('=');
        if (eq != std::string::npos) knobs[item.substr(0, eq)] = std::atoi(item.c_str() + eq + 1);
        at = end + 1;
    }
    return knobs;
}

int EncodeWebpKnobs(const char* out, int quality, const char* knobText,
                    const std::vector<QImage>& frames) {
    auto knobs = ParseKnobs(knobText);
    auto knob = [&](const char* name, int fallback) {
        const auto it = knobs.find(name);
        return it == knobs.end() ? fallback : it->second;
    };
    WebPConfig config;
    WebPAnimEncoderOptions options;
    if (!WebPConfigInit(&config) || !WebPAnimEncoderOptionsInit(&options)) return 1;
    config.quality = float(quality);
    config.method = knob("m", 4);
    config.sns_strength = knob("sns", config.sns_strength);
    config.filter_strength = knob("f", config.filter_strength);
    config.filter_sharpness = knob("sharp", config.filter_sharpness);
    config.segments = knob("seg", config.segments);
    config.use_sharp_yuv = knob("sharpyuv", 0);
    config.preprocessing = knob("pre", 0);
    config.autofilter = knob("autof", 0);
    config.partition_limit = knob("plimit", 0);
    if (!WebPValidateConfig(&config)) return std::fprintf(stderr, "bad knobs\n"), 2;
    options.minimize_size = knob("minsize", 0);
    options.allow_mixed = knob("mixed", 0);
    options.kmin = knob("kmin", 0);
    options.kmax = knob("kmax", 0);
    options.anim_params.loop_count = 0;
    const bool argb = knob("argb", 1) != 0;
    const QSize size = frames.front().size();
    QElapsedTimer timer;
    timer.start();
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    if (!encoder) return 1;
    int timestamp = 0;
    for (const QImage& f : frames) {
        const QImage rgba = f.convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.width = rgba.width();
        picture.height = rgba.height();
        picture.use_argb = argb ? 1 : 0;
        const bool ok =
            WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine())) &&
            WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        if (!ok) return std::fprintf(stderr, "%s\n", WebPAnimEncoderGetError(encoder)), 1;
        timestamp += 80;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    const bool ok = WebPAnimEncoderAssemble(encoder, &data);
    const qint64 ms = timer.elapsed();
    WebPAnimEncoderDelete(encoder);
    if (!ok) return 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    if (!Save(out, bytes)) return 1;
    std::printf("%lld %lld\n", static_cast<long long>(bytes.size()), static_cast<long long>(ms));
    return 0;
}

// Adds the squared differences of R, G and B of two pictures of one size.
void AddSquares(const QImage& shown, const QImage& given, double* squares, qint64* samples) {
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(given.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const int d[3] = {qRed(a[x]) - qRed(b[x]), qGreen(a[x]) - qGreen(b[x]),
                              qBlue(a[x]) - qBlue(b[x])};
            *squares += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
        *samples += 3 * shown.width();
    }
}

double PsnrOf(double squares, qint64 samples) {
    const double mse = squares / double(samples);
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

int PsnrDirs(const char* a, const char* b) {
    double squares = 0;
    qint64 samples = 0;
    for (int i = 0;; ++i) {
        const QString name = QStringLiteral("/f%1.png").arg(i, 2, 10, QLatin1Char('0'));
        const QImage x =
            QImage(QString::fromLocal8Bit(a) + name).convertToFormat(QImage::Format_RGB32);
        const QImage y =
            QImage(QString::fromLocal8Bit(b) + name).convertToFormat(QImage::Format_RGB32);
        if (x.isNull() || y.isNull()) break;
        if (x.size() != y.size()) return std::fprintf(stderr, "sizes differ\n"), 1;
        AddSquares(x, y, &squares, &samples);
    }
    if (samples == 0) return 1;
    std::printf("%.3f\n", PsnrOf(squares, samples));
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
        AddSquares(shown, given, &squares, &samples);
        return true;
    });
    if (!info.ok() || !sameSize || index != frames.size()) {
        std::fprintf(stderr, "%s: %zu frames of %zu compared\n", path, index, frames.size());
        return 1;
    }
    std::printf("%.3f\n", PsnrOf(squares, samples));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s encode OUT.gif FRAME...\n       %s webp OUT.webp Q FRAME...\n"
                     "       %s webpx OUT.webp Q KNOBS FRAME...\n       %s psnr ANIMATION "
                     "FRAME...\n",
                     argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "psnrdirs") == 0) return PsnrDirs(argv[2], argv[3]);
    const bool webp = std::strcmp(argv[1], "webp") == 0;
    const bool webpx = std::strcmp(argv[1], "webpx") == 0;
    const std::vector<QImage> frames = LoadFrames(argc, argv, webpx ? 5 : webp ? 4 : 3);
    if (frames.empty()) return 1;
    if (std::strcmp(argv[1], "encode") == 0) return Encode(argv[2], frames);
    if (webp) return EncodeWebp(argv[2], std::atoi(argv[3]), frames);
    if (webpx) return EncodeWebpKnobs(argv[2], std::atoi(argv[3]), argv[4], frames);
    if (std::strcmp(argv[1], "psnr") == 0) return Psnr(argv[2], frames);
    return 2;
}
