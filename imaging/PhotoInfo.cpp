#include "imaging/PhotoInfo.h"

#include "imaging/ExivSourceIo.h"

#include <QFile>

#include <cstring>
#include <mutex>
#include <string_view>

// exiv2 0.27 hands out its images, values and streams as std::auto_ptr, which
// C++17 deprecated; there is no other way to hold them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace pixolt {

struct PhotoInfo::Data {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
};

namespace {

// Adobe's XMP toolkit under exiv2 is not thread-safe: exiv2 takes this lock
// around every use of it. Recursive, because exiv2 may take it again while
// holding it.
void XmpLock(void* data, bool lock) {
    auto* mutex = static_cast<std::recursive_mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

// Once per process, before the first read or write, from whichever thread
// comes first: call_once makes the others wait.
void InitialiseExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        static std::recursive_mutex xmpMutex;
        // exiv2 reports what it skips on stderr; a block it cannot read is
        // simply left out, which needs no message.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(XmpLock, &xmpMutex);
        // HEIC and AVIF sources.
        Exiv2::enableBMFF(true);
    });
}

// Tags of the first directory that describe how the source's own pixels are
// laid out: wrong for any output, and a TIFF output writes its own.
bool IsLayoutTag(std::string_view name) {
    static constexpr std::string_view kLayout[] = {
        "NewSubfileType", "SubfileType", "ImageWidth", "ImageLength", "BitsPerSample",
        "Compression", "PhotometricInterpretation", "FillOrder", "StripOffsets", "SamplesPerPixel",
        "RowsPerStrip", "StripByteCounts", "PlanarConfiguration", "Predictor", "TileWidth",
        "TileLength", "TileOffsets", "TileByteCounts", "SubIFDs", "ExtraSamples", "SampleFormat",
        "JPEGTables", "JPEGInterchangeFormat", "JPEGInterchangeFormatLength", "ColorMap",
        "YCbCrSubSampling",
        // Blocks a TIFF source keeps as tags; exiv2 gives them as XMP and
        // IPTC already, and a colour profile belongs to the pixels.
        "XMLPacket", "IPTCNAA", "ImageResources", "InterColorProfile"};
    for (std::string_view layout : kLayout)
        if (name == layout) return true;
    return false;
}

// Directories other than the picture's own: the thumbnail (IFD1) and the
// further pictures of a TIFF or raw file.
bool IsOtherPicture(std::string_view group) {
    return group == "Thumbnail" || group.starts_with("SubImage") || group.starts_with("SubThumb") ||
           group == "Image2" || group == "Image3";
}

void SetIfPresent(Exiv2::XmpData& xmp, const char* key, long value) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end()) it->setValue(std::to_string(value));
}

// What the output keeps of everything read: drops the thumbnail, the source's
// layout and (with `dropLocation`) the GPS fields; the orientation becomes 1.
void Trim(PhotoInfo::Data& d, bool dropLocation) {
    for (auto it = d.exif.begin(); it != d.exif.end();) {
        const std::string group = it->groupName();
        const bool drop = IsOtherPicture(group) ||
                          (group == "Image" && IsLayoutTag(it->tagName())) ||
                          (dropLocation && group == "GPSInfo");
        it = drop ? d.exif.erase(it) : std::next(it);
    }
    const auto orientation = d.exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != d.exif.end()) orientation->setValue("1");
    if (dropLocation)
        for (auto it = d.xmp.begin(); it != d.xmp.end();)
            it = it->key().starts_with("Xmp.exif.GPS") ? d.xmp.erase(it) : std::next(it);
    SetIfPresent(d.xmp, "Xmp.tiff.Orientation", 1);
}

// A copy of `d` that tells the output's pixel dimensions.
PhotoInfo::Data Sized(const PhotoInfo::Data& d, QSize size) {
    PhotoInfo::Data out = d;
    if (!out.exif.empty()) {
        out.exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
        out.exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
    }
    SetIfPresent(out.xmp, "Xmp.exif.PixelXDimension", size.width());
    SetIfPresent(out.xmp, "Xmp.exif.PixelYDimension", size.height());
    SetIfPresent(out.xmp, "Xmp.tiff.ImageWidth", size.width());
    SetIfPresent(out.xmp, "Xmp.tiff.ImageLength", size.height());
    return out;
}

// Writes `d` into the file `encoded`; false, `encoded` unchanged, when exiv2
// refuses.
bool Rewrite(QByteArray& encoded, const PhotoInfo::Data& d) {
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        if (!image.get()) return false;
        image->setExifData(d.exif);
        image->setXmpData(d.xmp);
        image->setIptcData(d.iptc);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) return false;
        const Exiv2::DataBuf bytes = io.read(io.size());
        io.close();
        if (bytes.size_ <= 0) return false;
        encoded = QByteArray(reinterpret_cast<const char*>(bytes.pData_), qsizetype(bytes.size_));
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

PhotoInfo ReadPhotoInfo(const QString& path, bool dropLocation) {
    InitialiseExiv2();
    PhotoInfo info;
    try {
        // Never a mapping of the source itself (see ExivSourceIo.h).
        Exiv2::BasicIo::AutoPtr file(new SourceFileIo(QFile::encodeName(path).toStdString()));
        auto image = Exiv2::ImageFactory::open(file);
        // Unlike the open by name, the open by stream answers a format it
        // does not know (GIF, ICO, BigTIFF) with null rather than throwing.
        if (!image.get()) return info;
        image->readMetadata();
        auto d = std::make_shared<PhotoInfo::Data>();
        d->exif = image->exifData();
        d->xmp = image->xmpData();
        d->iptc = image->iptcData();
        Trim(*d, dropLocation);
        if (!d->exif.empty() || !d->xmp.empty() || !d->iptc.empty()) info.data_ = std::move(d);
    } catch (...) {
        // Not a format exiv2 reads, or a file it cannot make sense of: the
        // output goes without.
    }
    return info;
}

namespace {

// An EXIF text as written: ASCII padded with NULs or blanks by many cameras.
// A key this exiv2 does not know gives nothing.
QString ExifText(const Exiv2::ExifData& exif, const char* key) {
    std::string value;
    try {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end()) return {};
        value = it->toString();
    } catch (...) {
        return {};
    }
    QString text = QString::fromUtf8(value.c_str(), qsizetype(value.size()));
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) text.truncate(nul);
    return text.trimmed();
}

// "2024:07:14 12:30:05" (the EXIF form; some writers use dashes in the
// date): the date and time, or nothing. A camera without a set clock writes
// blanks or zeros, which name no day.
bool ParseExifDateTime(const QString& text, QDate& date, QTime& time) {
    if (text.size() < 19 || text[10] != QLatin1Char(' ')) return false;
    bool ok[6] = {};
    const int y = text.mid(0, 4).toInt(&ok[0]);
    const int mo = text.mid(5, 2).toInt(&ok[1]);
    const int d = text.mid(8, 2).toInt(&ok[2]);
    const int h = text.mid(11, 2).toInt(&ok[3]);
    const int mi = text.mid(14, 2).toInt(&ok[4]);
    const int s = text.mid(17, 2).toInt(&ok[5]);
    for (bool b : ok)
        if (!b) return false;
    date = QDate(y, mo, d);
    // A leap second, as written by some clocks, is the last second of the minute.
    time = QTime(h, mi, s == 60 ? 59 : s);
    if (!date.isValid() || !time.isValid() || y < 1) {
        date = QDate();
        time = QTime();
        return false;
    }
    return true;
}

// "+02:00" or "-05:30": seconds ahead of UTC.
std::optional<int> ParseExifOffset(const QString& text) {
    if (text.size() != 6 || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-')) ||
        text[3] != QLatin1Char(':'))
        return std::nullopt;
    bool okH = false, okM = false;
    const int h = text.mid(1, 2).toInt(&okH);
    const int m = text.mid(4, 2).toInt(&okM);
    if (!okH || !okM || h > 14 || m > 59) return std::nullopt;
    const int seconds = (h * 60 + m) * 60;
    return text[0] == QLatin1Char('-') ? -seconds : seconds;
}

// "123" of SubSecTimeOriginal: the digits after the second's decimal point.
qint32 ParseSubSeconds(const QString& text) {
    qint32 ns = 0;
    int digits = 0;
    for (const QChar c : text) {
        if (!c.isDigit()) break;
        if (digits == 9) break;
        ns = ns * 10 + (c.unicode() - '0');
        ++digits;
    }
    if (digits == 0) return 0;
    for (; digits < 9; ++digits)
        ns *= 10;
    return ns;
}

} // namespace

PhotoFacts ReadPhotoFacts(const QString& path) {
    InitialiseExiv2();
    PhotoFacts facts;
    try {
        Exiv2::BasicIo::AutoPtr file(new Exiv2::FileIo(QFile::encodeName(path).toStdString()));
        auto image = Exiv2::ImageFactory::open(file);
        if (!image.get()) return facts;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        facts.make = ExifText(exif, "Exif.Image.Make");
        facts.model = ExifText(exif, "Exif.Image.Model");
        if (ParseExifDateTime(ExifText(exif, "Exif.Photo.DateTimeOriginal"), facts.date,
                              facts.time)) {
            facts.nanoseconds = ParseSubSeconds(ExifText(exif, "Exif.Photo.SubSecTimeOriginal"));
            facts.offsetSeconds = ParseExifOffset(ExifText(exif, "Exif.Photo.OffsetTimeOriginal"));
        }
    } catch (...) {
        // A file exiv2 cannot make sense of tells nothing.
        facts = PhotoFacts();
    }
    return facts;
}

bool EmbedPhotoInfo(QByteArray& encoded, const PhotoInfo& info, QSize size) {
    if (info.empty()) return false;
    InitialiseExiv2();
    try {
        PhotoInfo::Data d = Sized(*info.data_, size);
        if (Rewrite(encoded, d)) return true;
        // The EXIF is the block a write most often fails on (a maker note
        // exiv2 cannot place, more than a JPEG segment holds): the rest goes
        // without it.
        if (d.exif.empty()) return false;
        d.exif.clear();
        return Rewrite(encoded, d);
    } catch (...) {
        return false;
    }
}

PhotoInfoBlocks PhotoInfoBlocksFor(const PhotoInfo& info, QSize size) {
    PhotoInfoBlocks blocks;
    if (info.empty()) return blocks;
    InitialiseExiv2();
    PhotoInfo::Data d;
    try {
        d = Sized(*info.data_, size);
    } catch (...) {
        return blocks;
    }
    // Each block on its own, so that one exiv2 cannot encode leaves the other.
    try {
        if (!d.exif.empty()) {
            Exiv2::Blob tiff;
            Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, d.exif);
            blocks.exif =
                QByteArray(reinterpret_cast<const char*>(tiff.data()), qsizetype(tiff.size()));
        }
    } catch (...) {
        blocks.exif.clear();
    }
    try {
        std::string packet;
        if (!d.xmp.empty() && Exiv2::XmpParser::encode(packet, d.xmp) == 0)
            blocks.xmp = QByteArray::fromStdString(packet);
    } catch (...) {
        blocks.xmp.clear();
    }
    return blocks;
}

} // namespace pixolt

#pragma GCC diagnostic pop
