#include "fuzz/FuzzSupport.h"

#include "imaging/Formats.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

namespace pixolt::fuzz {

namespace {

// The input as a device, without copying it: the decoders take any QIODevice.
QByteArray Wrap(const std::uint8_t* data, std::size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                   static_cast<qsizetype>(size));
}

const ImageFormat& Named(const char* formatName) {
    const ImageFormat* format = FormatNamed(formatName);
    if (!format) std::abort(); // a target names a format the table lacks
    return *format;
}

} // namespace

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "pixoltx-fuzz";
    static char* argv[] = {name, nullptr};
    // The program that reads settings and draws text is always a windowed
    // one: a settings value may hold a picture (a QBitmap), which needs the
    // graphical application (offscreen here).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

void DecodeAs(const char* formatName, const std::uint8_t* data, std::size_t size) {
    const ImageFormat& format = Named(formatName);
    const QByteArray bytes = Wrap(data, size);
    for (const QSize target : {QSize(), QSize(16, 16)}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const DecodedImage decoded = format.decode(buffer, target);
        // A picture, or a kind and a reason.
        const bool failed = decoded.error.failed();
        if (decoded.ok() == failed || failed == decoded.error.detail.isEmpty()) std::abort();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    format.readHeader(buffer);
}

void StreamAs(const char* formatName, const std::uint8_t* data, std::size_t size) {
    const ImageFormat& format = Named(formatName);
    if (!format.openRows) std::abort();
    const QByteArray bytes = Wrap(data, size);
    for (const bool whole : {false, true}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        DecodeError error;
        const auto rows = format.openRows(buffer, whole ? QSize(16, 16) : QSize(), &error);
        if (!rows) continue;
        if (whole) {
            rows->ReadAll();
            continue;
        }
        const int height = rows->Size().height();
        int y = 0;
        while (y < height - 1 && rows->Row(y))
            ++y;
        // The last row as a conversion reads what its frame did not need.
        if (y == height - 1) rows->Finish();
    }
}

} // namespace pixolt::fuzz
