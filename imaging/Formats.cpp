#include "imaging/Formats.h"

#include "imaging/DecodeSupport.h"
#include "imaging/EncodeSupport.h"
#include "imaging/IcoWrite.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace pixolt {

namespace {

bool StartsWith(const QByteArray& head, const char* signature, int length) {
    return head.size() >= length && std::memcmp(head.constData(), signature, length) == 0;
}

const quint32* ValueOf(const EncodeRequest& request, const QUuid& guid) {
    return request.parameters ? request.parameters->Find(guid) : nullptr;
}

constexpr int kDefaultJpegQuality = 75;

constexpr FormatExtension kPngExtensions[] = {
    {".png", 4, "PNG (*.png) Portable Network Graphics", "PNG", "Portable Network Graphics", 0},
};
constexpr FormatExtension kGifExtensions[] = {
    {".gif", 2, "GIF (*.gif) CompuServe Bitmap", "GIF", "GIF Image", 1},
};
constexpr FormatExtension kJpegExtensions[] = {
    {".jpg", 0, "JPG (*.jpg) JPEG Bitmap", "JPG", "JPEG Image File", 2},
    {".jpeg", 1, "JPEG (*.jpeg) JPEG Bitmap", "JPEG", "JPEG Image File", 3},
};
constexpr FormatExtension kBmpExtensions[] = {
    {".bmp", 3, "BMP (*.bmp) Windows Bitmap", "BMP", "Bitmaps", 4},
};
constexpr FormatExtension kTiffExtensions[] = {
    {".tiff", 5, "TIFF (*.tiff) Tagged Image File Format", "TIFF", "TIFF", 6},
    {".tif", 6, "TIFF (*.tif) Tagged Image File Format", "TIF", "TIFF", 7},
};
constexpr FormatExtension kIcoExtensions[] = {
    {".ico", 7, "ICO (*.ico) Windows Icon", "ICO", "Icons", 5},
};
constexpr FormatExtension kWebpExtensions[] = {
    {".webp", 9, "WEBP (*.webp) WebP Image", "WEBP", "WebP Image", 8},
};

constexpr FormatExtension kHeifExtensions[] = {
    {".heic", -1, "", "HEIC", "HEIF Image", 9},
    {".heif", -1, "", "HEIF", "HEIF Image", 10},
};
constexpr FormatExtension kAvifExtensions[] = {
    {".avif", 10, "AVIF (*.avif) AV1 Image File Format", "AVIF", "AVIF Image", 11},
};
constexpr FormatExtension kJxlExtensions[] = {
    {".jxl", -1, "", "JXL", "JPEG XL Image", 12},
};

// The brands of an ISO media file (HEIF, AVIF): its first box is 'ftyp' with
// the major brand, a version, then the compatible brands to the box's end.
struct Brands {
    QByteArray major;
    QByteArrayList compatible;
};

Brands FileBrands(const QByteArray& head) {
    Brands b;
    if (head.size() < 12 || head.mid(4, 4) != "ftyp") return b;
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    const quint32 boxSize = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    b.major = head.mid(8, 4);
    const qsizetype end = std::min<qsizetype>(head.size(), boxSize);
    for (qsizetype at = 16; at + 4 <= end; at += 4)
        b.compatible << head.mid(at, 4);
    return b;
}

bool IsAvif(const Brands& b) {
    if (b.major == "avif" || b.major == "avis") return true;
    // A generic image file whose pictures are AV1.
    return (b.major == "mif1" || b.major == "msf1") &&
           (b.compatible.contains("avif") || b.compatible.contains("avis"));
}

bool IsHeif(const Brands& b) {
    static const char* const kBrands[] = {"heic", "heix", "mif1", "msf1",
                                          "heim", "heis", "hevc", "hevx"};
    if (IsAvif(b)) return false;
    for (const char* brand : kBrands)
        if (b.major == brand) return true;
    return false;
}

int JpegQuality(const EncodeRequest& request) {
    const quint32* q = ValueOf(request, kEncoderQuality);
    return q ? static_cast<int>(std::clamp<quint32>(*q, 1, 100)) : kDefaultJpegQuality;
}

const ImageFormat kFormats[] = {
    {"png", "PNG", "image/png", "image/png", kPngExtensions, ParameterSet::None, InfoRoute::Rewrite,
     [](const QByteArray& head) { return StartsWith(head, "\x89PNG\r\n\x1A\n", 8); },
     decode::ReadPngHeader, [](QIODevice& d, QSize) { return decode::DecodePng(d); }, nullptr,
     nullptr, decode::OpenPngRows,
     [](const QImage& frame, const EncodeRequest& r, QIODevice& out, QString* error) {
         return encode::EncodePng(frame, r.pngCompressionLevel, out, error);
     }},
    {"gif", "GIF", "image/gif", "image/gif", kGifExtensions, ParameterSet::None, InfoRoute::None,
     [](const QByteArray& head) {
         return StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6);
     },
     decode::ReadGifHeader, [](QIODevice& d, QSize) { return decode::DecodeGif(d); }, nullptr,
     nullptr, nullptr,
     [](const QImage& frame, const EncodeRequest&, QIODevice& out, QString* error) {
         return encode::EncodeGif(frame, out, error);
     }},
    {"jpeg", "JPEG", "image/jpeg", "image/jpeg", kJpegExtensions, ParameterSet::Jpeg,
     InfoRoute::Rewrite, [](const QByteArray& head) { return StartsWith(head, "\xFF\xD8\xFF", 3); },
     decode::ReadJpegHeader, decode::DecodeJpeg, decode::DecodeJpegPreview, decode::JpegDecodedSize,
     decode::OpenJpegRows,
     [](const QImage& frame, const EncodeRequest& r, QIODevice& out, QString* error) {
         return encode::EncodeJpeg(frame, JpegQuality(r), out, error);
     }},
    {"bmp", "BMP", "image/bmp", "image/bmp", kBmpExtensions, ParameterSet::None, InfoRoute::None,
     [](const QByteArray& head) { return StartsWith(head, "BM", 2); }, decode::ReadBmpHeader,
     [](QIODevice& d, QSize) { return decode::DecodeBmp(d); }, nullptr, nullptr, nullptr,
     [](const QImage& frame, const EncodeRequest&, QIODevice& out, QString* error) {
         return encode::EncodeBmp(frame, out, error);
     }},
    {"tiff", "TIFF", "image/tiff", "image/tiff", kTiffExtensions, ParameterSet::Tiff,
     InfoRoute::Rewrite,
     [](const QByteArray& head) {
         return StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4) ||
                StartsWith(head, "II+\0", 4) || StartsWith(head, "MM\0+", 4);
     },
     decode::ReadTiffHeader, [](QIODevice& d, QSize) { return decode::DecodeTiff(d); }, nullptr,
     nullptr, nullptr,
     [](const QImage& frame, const EncodeRequest& r, QIODevice& out, QString* error) {
         const quint32* c = ValueOf(r, kEncoderCompression);
         return encode::EncodeTiff(frame, c ? *c : EncoderValueCompressionLZW, out, error);
     }},
    // The icon writer is this program's own, made for the icon size; it is
    // not one of the encoders offered by MIME type.
    {"ico", "ICO", "", "image/x-icon;image/vnd.microsoft.icon", kIcoExtensions, ParameterSet::None,
     InfoRoute::None,
     [](const QByteArray& head) {
         // An icon directory: reserved 0, type 1 (icon), at least one entry.
         return StartsWith(head, "\0\0\1\0", 4) && head.size() >= 6 &&
                (head[4] != 0 || head[5] != 0);
     },
     decode::ReadIcoHeader, [](QIODevice& d, QSize) { return decode::DecodeIco(d); }, nullptr,
     nullptr, nullptr,
     [](const QImage& frame, const EncodeRequest& r, QIODevice& out, QString* error) {
         const QByteArray bytes = EncodeIcon(frame, r.iconSize, error);
         if (bytes.isEmpty()) return false;
         return out.write(bytes) == bytes.size();
     }},
    {"webp", "WebP", "image/webp", "image/webp", kWebpExtensions, ParameterSet::Jpeg,
     InfoRoute::Rewrite,
     [](const QByteArray& head) {
         return StartsWith(head, "RIFF", 4) && head.size() >= 12 && head.mid(8, 4) == "WEBP";
     },
     decode::ReadWebpHeader, [](QIODevice& d, QSize) { return decode::DecodeWebp(d); }, nullptr,
     nullptr, nullptr,
     [](const QImage& frame, const EncodeRequest& r, QIODevice& out, QString* error) {
         return encode::EncodeWebp(frame, JpegQuality(r), out, error);
     }},
    // HEIC and AVIF share libheif's reader; only AVIF is written.
    {"heif", "HEIF", "", "image/heic;image/heif", kHeifExtensions, ParameterSet::None,
     InfoRoute::None, [](const QByteArray& head) { return IsHeif(FileBrands(head)); },
     [](QIODevice& d) { return decode::ReadHeifHeader(d, "HEIF"); },
     [](QIODevice& d, QSize) { return decode::DecodeHeif(d, "HEIF"); }, nullptr, nullptr, nullptr,
     nullptr},
    {"avif", "AVIF", "image/avif", "image/avif", kAvifExtensions, ParameterSet::Jpeg,
     InfoRoute::Encoder, [](const QByteArray& head) { return IsAvif(FileBrands(head)); },
     [](QIODevice& d) { return decode::ReadHeifHeader(d, "AVIF"); },
     [](QIODevice& d, QSize) { return decode::DecodeHeif(d, "AVIF"); }, nullptr, nullptr, nullptr,
     [](const QImage& frame, const EncodeRequest& r, QIODevice& out, QString* error) {
         return encode::EncodeAvif(frame, JpegQuality(r), r.exif, r.xmp, out, error);
     }},
    {"jxl", "JPEG XL", "", "image/jxl", kJxlExtensions, ParameterSet::None, InfoRoute::None,
     [](const QByteArray& head) {
         return StartsWith(head, "\xFF\x0A", 2) ||
                StartsWith(head, "\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12);
     },
     decode::ReadJxlHeader, [](QIODevice& d, QSize) { return decode::DecodeJxl(d); }, nullptr,
     nullptr, nullptr, nullptr},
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

const std::vector<OutputFormat>& Outputs() {
    static const std::vector<OutputFormat> outputs = [] {
        std::vector<OutputFormat> list;
        for (const ImageFormat& f : kFormats)
            for (const FormatExtension& e : f.extensions)
                if (e.number >= 0)
                    list.push_back({e.number, e.itemText, e.extension, e.word, f.mimeType, &f});
        std::sort(list.begin(), list.end(),
                  [](const OutputFormat& a, const OutputFormat& b) { return a.number < b.number; });
        return list;
    }();
    return outputs;
}

QStringView ExtensionOfName(QStringView name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : name.mid(dot);
}

} // namespace

std::span<const ImageFormat> ImageFormats() {
    return kFormats;
}

const ImageFormat* SniffFormat(const QByteArray& head) {
    for (const ImageFormat& f : kFormats)
        if (f.sniff(head)) return &f;
    return nullptr;
}

const ImageFormat* FormatNamed(const QByteArray& name) {
    for (const ImageFormat& f : kFormats)
        if (name == f.name) return &f;
    return nullptr;
}

std::span<const OutputFormat> OutputFormats() {
    return Outputs();
}

const OutputFormat* FindOutput(int number) {
    for (const OutputFormat& o : Outputs())
        if (o.number == number) return &o;
    return nullptr;
}

const QStringList& SupportedExtensions() {
    static const QStringList extensions = [] {
        QStringList list;
        for (const OutputFormat& o : Outputs())
            list << QString::fromLatin1(o.extension);
        for (const ImageFormat& f : kFormats)
            for (const FormatExtension& e : f.extensions)
                if (e.number < 0) list << QString::fromLatin1(e.extension);
        return list;
    }();
    return extensions;
}

bool IsSupportedImage(const QString& name) {
    return FormatOfFileName(name) != nullptr;
}

QString OpenDialogFilter(const QStringList& extraExtensions, const QStringList& extraFilters) {
    QStringList all;
    std::vector<const FormatExtension*> own;
    for (const ImageFormat& f : kFormats)
        for (const FormatExtension& e : f.extensions) {
            all << QStringLiteral("*") + QLatin1String(e.extension);
            own.push_back(&e);
        }
    std::stable_sort(own.begin(), own.end(),
                     [](const FormatExtension* a, const FormatExtension* b) {
                         return a->dialogPosition < b->dialogPosition;
                     });
    for (const QString& e : extraExtensions)
        all << QStringLiteral("*") + e;
    QStringList filters{QStringLiteral("All (%1)").arg(all.join(QLatin1Char(' ')))};
    for (const FormatExtension* e : own)
        filters << QStringLiteral("%1 (*%2)")
                       .arg(QLatin1String(e->dialogText), QLatin1String(e->extension));
    filters << extraFilters;
    return filters.join(QStringLiteral(";;"));
}

QString ExtensionOf(int index) {
    const OutputFormat* o = FindOutput(index);
    return o ? QString::fromLatin1(o->extension) : QString();
}

QString MimeTypeOf(int index) {
    const OutputFormat* o = FindOutput(index);
    return o ? QString::fromLatin1(o->mimeType) : QString();
}

int FormatFromExtension(const QString& path) {
    // The file name is what follows the last separator, of either kind.
    const qsizetype nameStart =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart) return kNoFormat;
    const QStringView extension = QStringView(path).mid(dot);
    for (const OutputFormat& o : Outputs())
        if (extension.compare(QLatin1String(o.extension), Qt::CaseInsensitive) == 0)
            return o.number;
    return kNoFormat;
}

const ImageFormat* FormatOfFileName(const QString& name) {
    const QStringView ext = ExtensionOfName(name);
    if (ext.isEmpty()) return nullptr;
    for (const ImageFormat& f : kFormats)
        for (const FormatExtension& e : f.extensions)
            if (ext.compare(QLatin1String(e.extension), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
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
    const OutputFormat* o = FindOutput(index);
    if (!o) return nullptr;
    switch (o->format->parameters) {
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
