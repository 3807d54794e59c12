// The lower bound of a JPEG-to-JPEG batch: decode every photo at the DCT
// scale the converter chooses for the target and encode a picture of the
// target size, with no resampling, on N threads across files. What the
// converter spends beyond this goes to resampling and bookkeeping.
//
//   codec_bound -W WIDTH [-j N] PHOTO...
#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "imaging/Formats.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace pixolt;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int width = 1280;
    int jobs = int(std::thread::hardware_concurrency());
    std::vector<QString> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-W") && i + 1 < argc) width = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-j") && i + 1 < argc) jobs = std::atoi(argv[++i]);
        else files.push_back(QString::fromLocal8Bit(argv[i]));
    }
    if (files.empty() || width <= 0 || jobs <= 0) {
        std::fprintf(stderr, "usage: codec_bound -W WIDTH [-j N] PHOTO...\n");
        return 2;
    }
    EncoderParameters q80;
    ParamJPEG(q80, 80);
    const ImageEncoder* enc = FindEncoder(QStringLiteral("image/jpeg"));
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < files.size();) {
                const ImageHeader h = ReadImageHeader(files[i]);
                if (!h.ok()) { ++failed; continue; }
                const QSize target(width, int((long double)width * h.size.height() / h.size.width()));
                DecodedImage d = DecodeImage(files[i], target);
                if (!d.ok()) { ++failed; continue; }
                // A picture of the output size, cut from the decoded one.
                const QImage out = d.image.copy(QRect(QPoint(0, 0), target));
                QString error;
                if (EncodeImage(out, *enc, &q80, &error).isEmpty()) ++failed;
            }
        });
    for (auto& t : pool) t.join();
    return failed ? 1 : 0;
}
