// A lower bound for a JPEG-to-JPEG batch: each photo decoded at the DCT
// scale the converter chooses for the target, its rows streamed and dropped
// (no picture is kept, nothing resampled), and a picture of the output's
// size encoded, on N threads across files. The output's picture is the
// top-left corner of the decoded rows, so the encoder sees a photo's detail
// at the output's size. Whatever the converter spends beyond this goes to
// resampling, orientation, photo information and bookkeeping.
//
//   codec_bound -W WIDTH [-j N] PHOTO...
#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "imaging/Formats.h"

#include <QCoreApplication>

#include <algorithm>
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
        if (!std::strcmp(argv[i], "-W") && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-j") && i + 1 < argc)
            jobs = std::atoi(argv[++i]);
        else
            files.push_back(QString::fromLocal8Bit(argv[i]));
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
                if (!h.ok()) {
                    ++failed;
                    continue;
                }
                // The stored picture's target, as the converter decodes it.
                const QSize upright(width,
                                    int((long double)width * h.size.height() / h.size.width()));
                const QSize target = SwapsSides(h.orientation) ? upright.transposed() : upright;
                DecodeError error;
                const std::unique_ptr<RowStream> rows = OpenJpegRows(files[i], target, &error);
                if (!rows) {
                    ++failed;
                    continue;
                }
                QImage out(target, QImage::Format_RGB32);
                const QSize decoded = rows->Size();
                const int copyWidth = std::min(target.width(), decoded.width());
                for (int y = 0; y < decoded.height(); ++y) {
                    const uchar* line = rows->Row(y);
                    if (!line) break;
                    if (y < target.height())
                        std::memcpy(out.scanLine(y), line, size_t(copyWidth) * 4);
                }
                QString reason;
                if (!rows->Finish() || EncodeImage(out, *enc, &q80, &reason).isEmpty()) ++failed;
            }
        });
    for (auto& t : pool)
        t.join();
    return failed ? 1 : 0;
}
