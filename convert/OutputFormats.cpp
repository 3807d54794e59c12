#include "convert/OutputFormats.h"

#include <algorithm>
#include <iterator>

namespace pixolt {

namespace {

constexpr OutputFormat kFormats[kOutputFormatCount] = {
    {"JPG (*.jpg) JPEG Bitmap", ".jpg", "image/jpeg", ParameterSet::Jpeg},
    {"JPEG (*.jpeg) JPEG Bitmap", ".jpeg", "image/jpeg", ParameterSet::Jpeg},
    {"GIF (*.gif) CompuServe Bitmap", ".gif", "image/gif", ParameterSet::None},
    {"BMP (*.bmp) Windows Bitmap", ".bmp", "image/bmp", ParameterSet::None},
    {"PNG (*.png) Portable Network Graphics", ".png", "image/png", ParameterSet::None},
    {"TIFF (*.tiff) Tagged Image File Format", ".tiff", "image/tiff", ParameterSet::Tiff},
    {"TIFF (*.tif) Tagged Image File Format", ".tif", "image/tiff", ParameterSet::Tiff},
    {"ICO (*.ico) Windows Icon", ".ico", "", ParameterSet::None},
};

// Compression values by compression choice.
constexpr quint32 kTiffCompression[] = {
    EncoderValueCompressionLZW, EncoderValueCompressionCCITT3, EncoderValueCompressionCCITT4,
    EncoderValueCompressionRle, EncoderValueCompressionNone,
};

void FillOne(EncoderParameters& set, const QUuid& guid) {
    set.Count = 1;
    set.Parameter[0].Guid = guid;
    set.Parameter[0].NumberOfValues = 1;
    set.Parameter[0].Type = kEncoderValueTypeLong;
}

} // namespace

std::span<const OutputFormat> OutputFormats() {
    return kFormats;
}

const QStringList& SupportedExtensions() {
    static const QStringList extensions = [] {
        QStringList list;
        for (const OutputFormat& f : kFormats)
            list << QString::fromLatin1(f.extension);
        return list;
    }();
    return extensions;
}

QString ExtensionOf(int index) {
    if (index < 0 || index >= kOutputFormatCount) return {};
    return QString::fromLatin1(kFormats[index].extension);
}

QString MimeTypeOf(int index) {
    if (index < 0 || index >= kIconFormatIndex) return {};
    return QString::fromLatin1(kFormats[index].mimeType);
}

int FormatFromExtension(const QString& path) {
    // The file name is what follows the last separator, of either kind.
    const qsizetype nameStart =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) return kNoFormat;
    const QStringView extension = QStringView(path).mid(dot);
    const QStringList& table = SupportedExtensions();
    for (int i = 0; i < table.size(); ++i)
        if (extension == table[i]) return i;
    return kNoFormat;
}

void ParamJPEG(EncoderParameters& set, int quality) {
    FillOne(set, kEncoderQuality);
    set.Parameter[0].Value = static_cast<quint32>(quality);
}

void ParamTIFF(EncoderParameters& set, int compressionChoice) {
    FillOne(set, kEncoderCompression);
    if (compressionChoice >= 0 && compressionChoice < int(std::size(kTiffCompression)))
        set.Parameter[0].Value = kTiffCompression[compressionChoice];
}

const EncoderParameters* ParametersFor(int index, const EncoderParameters& jpeg,
                                       const EncoderParameters& tiff) {
    if (index < 0 || index >= kOutputFormatCount) return nullptr;
    switch (kFormats[index].parameters) {
    case ParameterSet::Jpeg:
        return &jpeg;
    case ParameterSet::Tiff:
        return &tiff;
    case ParameterSet::None:
        break;
    }
    return nullptr;
}

} // namespace pixolt
