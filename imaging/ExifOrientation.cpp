#include "imaging/ExifOrientation.h"

#include <libexif/exif-data.h>

#include <memory>

namespace pixolt {

namespace {

constexpr char kExifHeader[] = "Exif\0\0";
constexpr qsizetype kExifHeaderSize = 6;
// A JPEG marker holds at most this much; a longer block (a PNG chunk) is read
// no further, as the first directory sits at its start.
constexpr qsizetype kMaxBlock = 65533;

struct ExifDataFree {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};

} // namespace

int ValidOrientation(long value) {
    return value >= 1 && value <= 8 ? int(value) : kUpright;
}

bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

QSize UprightSize(QSize stored, int orientation) {
    return SwapsSides(orientation) ? stored.transposed() : stored;
}

int ExifOrientation(QByteArrayView block) {
    if (block.size() < 8) return kUpright;
    // libexif wants the APP1 form; a bare TIFF structure gets its header.
    QByteArray withHeader;
    if (!block.startsWith(QByteArrayView(kExifHeader, kExifHeaderSize))) {
        withHeader.reserve(kExifHeaderSize + qMin(block.size(), kMaxBlock));
        withHeader.append(kExifHeader, kExifHeaderSize);
        withHeader.append(block.first(qMin(block.size(), kMaxBlock)));
        block = withHeader;
    }
    block = block.first(qMin(block.size(), kMaxBlock + kExifHeaderSize));

    std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
    if (!data) return kUpright;
    // Only reading one tag: no repairs of what the camera wrote, and the
    // maker's notes are left alone.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.data()),
                        static_cast<unsigned int>(block.size()));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data ||
        entry->size < 2)
        return kUpright;
    return ValidOrientation(exif_get_short(entry->data, exif_data_get_byte_order(data.get())));
}

} // namespace pixolt
