#pragma once

#include "imaging/EncoderParameters.h"

#include <QString>
#include <QStringList>

#include <span>

namespace pixolt {

// The output format list: index 0 to 7 are the formats of the table below,
// index 8 ("same as the source") stands for the format FormatFromExtension
// finds, and 1000 for a source extension outside the table.
inline constexpr int kOutputFormatCount = 8;
inline constexpr int kSourceFormatIndex = 8;
inline constexpr int kNoFormat = 1000;
inline constexpr int kIconFormatIndex = 7;

enum class ParameterSet { None, Jpeg, Tiff };

struct OutputFormat {
    const char* itemText;  // the list item, the same in every language
    const char* extension; // with its dot, lower case
    const char* mimeType;  // the encoder's; empty for the icon
    ParameterSet parameters;
};

// Indices 0 to 7.
std::span<const OutputFormat> OutputFormats();

// ".jpg", ".jpeg", ".gif", ".bmp", ".png", ".tiff", ".tif", ".ico": the
// extensions of the table, also the source extensions the image list admits.
const QStringList& SupportedExtensions();

// The extension for 0 to 7, empty for any other index.
QString ExtensionOf(int index);

// The MIME type for 0 to 6, empty for any other index (the icon has none).
QString MimeTypeOf(int index);

// The format of a source file by its extension (from the last dot of the
// file name, dot included), compared exactly, letter case included:
// 0 to 7, or kNoFormat. "photo.JPG" gives kNoFormat.
int FormatFromExtension(const QString& path);

// Fills the JPEG set: one parameter, the quality (the quality slider's
// position, 1 to 100, passed on unchanged).
void ParamJPEG(EncoderParameters& set, int quality);

// Fills the TIFF set: one parameter, the compression by the compression
// choice: 0 LZW, 1 CCITT3, 2 CCITT4, 3 Rle, 4 none. For a choice outside 0
// to 4 the value keeps what it held (0 in a set never filled before).
void ParamTIFF(EncoderParameters& set, int compressionChoice);

// The parameter set a save with format `index` uses: the JPEG set for 0 and
// 1, the TIFF set for 5 and 6, none (null) otherwise.
const EncoderParameters* ParametersFor(int index, const EncoderParameters& jpeg,
                                       const EncoderParameters& tiff);

} // namespace pixolt
