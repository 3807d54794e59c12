// A source's EXIF, XMP and IPTC blocks are parsed by exiv2 for every photo
// converted to a format that keeps them. The target writes the input as a
// file, reads its information with and without the location, and writes
// what was read into small JPEG, PNG and WebP outputs.

#include "fuzz/FuzzSupport.h"
#include "fuzz/Targets.h"

#include "imaging/Encode.h"
#include "imaging/Formats.h"
#include "imaging/PhotoInfo.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace pixolt::fuzz {

namespace {

QString InputFile() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("source"));
    return path;
}

// One small encoded picture of each format exiv2 rewrites.
const std::vector<QByteArray>& Outputs() {
    static const std::vector<QByteArray> outputs = [] {
        QImage frame(4, 3, QImage::Format_RGB32);
        frame.fill(qRgb(10, 120, 200));
        std::vector<QByteArray> made;
        for (const char* name : {"jpeg", "png", "webp"}) {
            const ImageFormat* format = FormatNamed(name);
            QString error;
            if (format) made.push_back(EncodeFrame(frame, *format, EncodeRequest(), &error));
        }
        return made;
    }();
    return outputs;
}

} // namespace

int FuzzPhotoInfo(const std::uint8_t* data, std::size_t size) {
    EnsureApplication();
    const QString path = InputFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    for (bool dropLocation : {false, true}) {
        const PhotoInfo info = ReadPhotoInfo(path, dropLocation);
        if (info.empty()) continue;
        PhotoInfoBlocksFor(info, QSize(4, 3));
        for (QByteArray encoded : Outputs())
            EmbedPhotoInfo(encoded, info, QSize(4, 3));
    }
    return 0;
}

} // namespace pixolt::fuzz
