#pragma once

// The one table of image formats. Every list, filter and dispatch of the
// program comes from it: the extensions the image list and the folder scans
// admit, the open dialog's filter, the output format list and its stored
// numbers, the converter's format names, the status-bar words, the decoder
// chosen by a file's first bytes (and the preview's, where it differs), the
// encoder of an output and how that output takes the photo information.
// The lists that cannot be made from it at run time (the installed data
// files, the package description, the help pages, the fuzz build) are held
// to it by tests/imaging/FormatListsTest.cpp, which fails on each one a
// change leaves behind. A new format is its decoder and encoder files, one
// row here and those lists.

#include "imaging/Decode.h"
#include "imaging/EncoderParameters.h"
#include "imaging/EncoderSettings.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>

class QIODevice;

namespace pixolt {

// Which of the encoder parameter sets an output reads.
enum class ParameterSet { None, Jpeg, Tiff };

// How an output of the format takes the source's photo information.
enum class InfoRoute {
    None,    // the format holds none, or is never written
    Rewrite, // exiv2 writes it into the encoded file (EmbedPhotoInfo)
    Encoder, // the encoder embeds the blocks (PhotoInfoBlocksFor, EncodeRequest)
};

// What an encoder is handed beside the frame.
struct EncodeRequest {
    const EncoderParameters* parameters = nullptr; // the format's set; null: none
    int pngCompressionLevel = kDefaultPngLevel;
    QSize iconSize; // the size an icon output is made for
    // The photo information an encoder embeds itself (AVIF): the EXIF as a
    // TIFF structure and the XMP packet; empty for none.
    QByteArray exif;
    QByteArray xmp;
};

// One extension of a format. `number` is the output format number stored in
// the settings and shown as the position in the output list; -1 for an
// extension that is read but never written. Numbers never change meaning: a
// new output takes the next free number (8 is "same as the source", which
// stands in the list between 7 and 9).
struct FormatExtension {
    const char* extension;  // with its dot, lower case
    int number;             // the output format number, or -1
    const char* itemText;   // the output list's item, the same in every language
    const char* word;       // the status bar's format word and the converter's -f name
    const char* dialogText; // the open dialog's filter name for this extension
    int dialogPosition;     // where that filter stands among the dialog's own filters
};

struct ImageFormat {
    const char* name;     // "jpeg": what ImageHeader::format says
    const char* label;    // "JPEG": how messages name the format
    const char* mimeType; // the encoder's MIME type; empty when FindEncoder does not offer it
    // The MIME types desktops know the format's files by, separated by ';':
    // those the desktop entry and the metainfo offer the program for.
    const char* mediaTypes;
    std::span<const FormatExtension> extensions;
    ParameterSet parameters;
    InfoRoute infoRoute;
    // Whether `head` (the file's first kSniffBytes bytes or fewer) is this format.
    bool (*sniff)(const QByteArray& head);
    // The header with the size as stored; ReadImageHeader turns it upright.
    ImageHeader (*readHeader)(QIODevice& device);
    DecodedImage (*decode)(QIODevice& device, QSize target);
    // The preview's decode, which may give less than `decode` for a picture
    // that only has to cover `cover` (a JPEG's DC scans alone); null where
    // `decode` serves the preview as well.
    DecodedImage (*decodePreview)(QIODevice& device, QSize cover);
    // The size `decode` gives a picture of `full` pixels for `target`; null
    // for a format always decoded at its full size.
    QSize (*decodedSize)(QSize full, QSize target);
    // Rows straight from the decoder; null for a format that has no row
    // stream. It gives null with the reason in `error` for a file it cannot
    // read, and null with `error` empty for a file of the format that has
    // no stream (an interlaced PNG), which is to be decoded whole.
    std::unique_ptr<RowStream> (*openRows)(QIODevice& device, QSize target, DecodeError* error);
    // Null for a format that is only read.
    bool (*encode)(const QImage& frame, const EncodeRequest& request, QIODevice& out,
                   QString* error);
};

// How many leading bytes the content test needs at most: an ISO media
// file's brands lie in its first box.
inline constexpr int kSniffBytes = 64;

// Output format numbers with a meaning of their own.
inline constexpr int kSourceFormatIndex = 8; // each source's own format
inline constexpr int kNoFormat = 1000;       // a source extension outside the table

// Every format, in the order of the open dialog's list of all images.
std::span<const ImageFormat> ImageFormats();

// The format whose content `head` starts with, or null.
const ImageFormat* SniffFormat(const QByteArray& head);
// The format ImageHeader::format names, or null.
const ImageFormat* FormatNamed(const QByteArray& name);

// One item of the output list: a format written under one extension.
struct OutputFormat {
    int number;
    const char* itemText;
    const char* extension;
    const char* word;
    const char* mimeType; // the format's; empty for the icon
    const ImageFormat* format;
};

// The output list in the order of its numbers (without "same as the source").
std::span<const OutputFormat> OutputFormats();
// The output with format number `number`, or null.
const OutputFormat* FindOutput(int number);

// Every extension the image list and the folder scans admit (any letter case),
// in the order of the output numbers and then the read-only ones.
const QStringList& SupportedExtensions();

// True when the name's extension (from its last dot) is one of
// SupportedExtensions, compared without regard to case.
bool IsSupportedImage(const QString& name);

// The open dialog's filter: every image extension in one filter, then one
// filter per extension, then `extra` (filters of files the dialog shows
// beside images, each "Name (*.ext)") in both.
QString OpenDialogFilter(const QStringList& extraExtensions, const QStringList& extraFilters);

// The extension of output `index`, empty for any number that is no output.
QString ExtensionOf(int index);

// The encoder's MIME type of output `index`, empty for the icon and for any
// number that is no output.
QString MimeTypeOf(int index);

// The format of a source file by its extension (from the last dot of the
// file name, dot included), compared exactly, letter case included: an
// output number, or kNoFormat. "photo.JPG" gives kNoFormat.
int FormatFromExtension(const QString& path);

// The format of the table one of whose extensions the file name has (from
// its last dot, any letter case), or null.
const ImageFormat* FormatOfFileName(const QString& name);

// Fills the JPEG set: one parameter, the quality (the quality slider's
// position, 1 to 100, passed on unchanged).
void ParamJPEG(EncoderParameters& set, int quality);

// Fills the TIFF set: one parameter, the compression by the compression
// choice: 0 LZW, 1 CCITT3, 2 CCITT4, 3 Rle, 4 none. For a choice outside 0
// to 4 the value keeps what it held (0 in a set never filled before).
void ParamTIFF(EncoderParameters& set, int compressionChoice);

// The parameter set a save with output `index` uses: the JPEG set for the
// JPEG outputs and the other lossy ones (WebP, AVIF), which take its quality,
// the TIFF set for the TIFF outputs, none (null) otherwise.
const EncoderParameters* ParametersFor(int index, const EncoderParameters& jpeg,
                                       const EncoderParameters& tiff);

} // namespace pixolt
