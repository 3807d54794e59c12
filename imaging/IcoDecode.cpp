// Windows icons: the largest entry, a DIB (BmpDib.cpp) or an embedded PNG.
// The size of an entry is taken from its own data, not from the directory,
// whose one-byte fields cannot say more than 256 and are often wrong.

#include "imaging/BmpDib.h"
#include "imaging/DecodeSupport.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace pixolt::decode {

namespace {

constexpr qint64 kDirectoryEntrySize = 16;
// Enough of an entry to read a PNG's IHDR or a DIB header with its masks.
constexpr qint64 kEntryHeadBytes = 124 + 16;
const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

struct Entry {
    qint64 offset = 0;
    qint64 length = 0;
    bool png = false;
    QSize size;
};

QByteArray ReadAt(QIODevice& device, qint64 offset, qint64 length) {
    if (!device.seek(offset)) return {};
    return device.read(length);
}

// The entry with the most pixels; on a tie the first. Entries whose data
// cannot be measured are passed over.
bool LargestEntry(QIODevice& device, Entry* best, DecodeError* error) {
    const qint64 fileSize = device.size();
    const QByteArray head = ReadAt(device, 0, 6);
    if (head.size() < 6)
        return *error = {Kind::Truncated, QStringLiteral("truncated icon data")}, false;
    const int count = qFromLittleEndian<quint16>(head.constData() + 4);
    const QByteArray directory = device.read(count * kDirectoryEntrySize);
    if (directory.size() < count * kDirectoryEntrySize)
        return *error = {Kind::Truncated, QStringLiteral("truncated icon directory")}, false;

    DecodeError firstProblem;
    qint64 bestArea = -1;
    for (int i = 0; i < count; ++i) {
        const char* e = directory.constData() + i * kDirectoryEntrySize;
        Entry entry;
        entry.length = qFromLittleEndian<quint32>(e + 8);
        entry.offset = qFromLittleEndian<quint32>(e + 12);
        if (entry.offset < 6 || entry.offset >= fileSize) {
            // Past the end is where the entries of a file cut short lie.
            if (!firstProblem.failed())
                firstProblem = {entry.offset < 6 ? Kind::Damaged : Kind::Truncated,
                                QStringLiteral("icon entry %1 lies outside the file").arg(i)};
            continue;
        }
        // Some writers get the length wrong; the data ends with the file.
        entry.length = std::min(entry.length, fileSize - entry.offset);
        if (entry.length <= 0) entry.length = fileSize - entry.offset;
        const QByteArray data =
            ReadAt(device, entry.offset, std::min(entry.length, kEntryHeadBytes));
        DecodeError problem;
        if (data.startsWith(kPngSignature)) {
            entry.png = true;
            entry.size = PngSize(data, &problem);
        } else {
            entry.size = DibSize(data, DibKind::Icon, &problem);
        }
        if (entry.size.isEmpty()) {
            if (!firstProblem.failed())
                firstProblem = {problem.kind,
                                QStringLiteral("icon entry %1: %2").arg(i).arg(problem.detail),
                                problem.width, problem.height};
            continue;
        }
        const qint64 area = qint64(entry.size.width()) * entry.size.height();
        if (area > bestArea) {
            bestArea = area;
            *best = entry;
        }
    }
    if (bestArea < 0) {
        *error = firstProblem.failed()
                     ? firstProblem
                     : DecodeError{Kind::Damaged, QStringLiteral("icon contains no image")};
        return false;
    }
    return true;
}

} // namespace

DecodedImage DecodeIco(QIODevice& device) {
    Entry entry;
    DecodeError error;
    if (!LargestEntry(device, &entry, &error)) return Failure(error);
    if (!WithinPixelLimit(entry.size.width(), entry.size.height()))
        return Failure(TooLargeError(entry.size.width(), entry.size.height()), entry.size);
    const QByteArray data = ReadAt(device, entry.offset, entry.length);
    DecodedImage result;
    if (entry.png) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        result = DecodePng(buffer);
    } else {
        result = DecodeDib(data, DibKind::Icon);
    }
    result.sourceSize = entry.size;
    return result;
}

ImageHeader ReadIcoHeader(QIODevice& device) {
    Entry entry;
    ImageHeader header;
    if (LargestEntry(device, &entry, &header.error)) header.size = entry.size;
    return header;
}

} // namespace pixolt::decode
