// The format table, the lists derived from it, the extension lookup and the
// two encoder parameter sets.

#include "imaging/Formats.h"
#include "imaging/Decode.h"
#include "imaging/Encode.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace pixolt;

TEST(OutputFormatsTest, TableByIndex) {
    // By output number; 8 is "same as the source", no output of its own.
    const char* const extensions[] = {".jpg", ".jpeg", ".gif", ".bmp",  ".png", ".tiff",
                                      ".tif", ".ico",  "",     ".webp", ".avif"};
    const char* const mimeTypes[] = {"image/jpeg", "image/jpeg", "image/gif",  "image/bmp",
                                     "image/png",  "image/tiff", "image/tiff", "",
                                     "",           "image/webp", "image/avif"};
    ASSERT_EQ(OutputFormats().size(), 10u);
    for (int i = 0; i < 11; ++i) {
        if (i == kSourceFormatIndex) continue;
        EXPECT_EQ(ExtensionOf(i), extensions[i]);
        EXPECT_EQ(SupportedExtensions().at(i < kSourceFormatIndex ? i : i - 1), extensions[i]);
        EXPECT_EQ(MimeTypeOf(i), mimeTypes[i]);
        // Every MIME type of the table has an encoder.
        if (*mimeTypes[i]) {
            EXPECT_NE(FindEncoder(MimeTypeOf(i)), nullptr) << i;
        }
    }
    for (int outside : {-1, 8, 11, 1000}) {
        EXPECT_TRUE(ExtensionOf(outside).isEmpty()) << outside;
        EXPECT_TRUE(MimeTypeOf(outside).isEmpty()) << outside;
    }
    EXPECT_STREQ(OutputFormats()[0].itemText, "JPG (*.jpg) JPEG Bitmap");
    EXPECT_STREQ(OutputFormats()[7].itemText, "ICO (*.ico) Windows Icon");
    EXPECT_STREQ(OutputFormats()[8].itemText, "WEBP (*.webp) WebP Image");
    EXPECT_STREQ(OutputFormats()[9].itemText, "AVIF (*.avif) AV1 Image File Format");
    // The formats only read follow the outputs.
    EXPECT_EQ(SupportedExtensions().mid(10), QStringList({".heic", ".heif", ".jxl"}));
}

TEST(OutputFormatsTest, FormatFromExtensionIgnoresLetterCase) {
    const std::pair<const char*, int> cases[] = {
        {"/photos/a.jpg", 0},
        {"/photos/photo.jpeg", 1},
        {"b.gif", 2},
        {"c.bmp", 3},
        {"/x/a.png", 4},
        {"/x/b.tiff", 5},
        {"/x/b.tif", 6},
        {"/x/icon.ico", 7},
        {"/x/a.webp", 9},
        {"/x/a.avif", 10},
        {"/x/a.heic", kNoFormat}, // read, never written
        {"/x/a.jxl", kNoFormat},
        {"/x/a.WEBP", 9},
        {"/photos/IMG_0001.JPG", 0}, // camera files: letter case does not count
        {"/photos/photo.Png", 4},
        {"/photos/photo.JPEG", 1},
        {"/x/b.TIF", 6},
        {"/x/a.HEIC", kNoFormat},
        {"/photos/photo", kNoFormat},      // no dot in the name
        {"/some.folder/photo", kNoFormat}, // a dot in a folder is not an extension
        {"/x/archive.png.gz", kNoFormat},  // the last dot counts
        {"/x/photo.jpg.png", 4},
        {"/x/photo.", kNoFormat},
        {"", kNoFormat},
    };
    for (const auto& [path, index] : cases)
        EXPECT_EQ(FormatFromExtension(path), index) << path;
}

TEST(OutputFormatsTest, ParamJpegPassesTheQualityThrough) {
    EncoderParameters set;
    for (int quality : {1, 80, 100}) {
        ParamJPEG(set, quality);
        EXPECT_EQ(set.Count, 1u);
        EXPECT_EQ(set.Parameter[0].Guid, kEncoderQuality);
        EXPECT_EQ(set.Parameter[0].NumberOfValues, 1u);
        EXPECT_EQ(set.Parameter[0].Type, 4u);
        EXPECT_EQ(set.Parameter[0].Value, quint32(quality));
    }
    EXPECT_EQ(kEncoderQuality.toString(QUuid::WithBraces).toUpper(),
              "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}");
}

TEST(OutputFormatsTest, ParamTiffMapsTheChoiceAndKeepsTheOldValueOutsideIt) {
    EncoderParameters set;
    ParamTIFF(set, 5); // before any valid choice
    EXPECT_EQ(set.Count, 1u);
    EXPECT_EQ(set.Parameter[0].Guid, kEncoderCompression);
    EXPECT_EQ(set.Parameter[0].Type, 4u);
    EXPECT_EQ(set.Parameter[0].Value, 0u);

    const quint32 values[] = {2, 3, 4, 5, 6}; // LZW, CCITT3, CCITT4, Rle, none
    for (int choice = 0; choice < 5; ++choice) {
        ParamTIFF(set, choice);
        EXPECT_EQ(set.Parameter[0].Value, values[choice]) << choice;
    }
    ParamTIFF(set, 2);
    for (int outside : {-1, 5, 100}) {
        ParamTIFF(set, outside);
        EXPECT_EQ(set.Parameter[0].Value, 4u) << outside;
    }
    EXPECT_EQ(kEncoderCompression.toString(QUuid::WithBraces).toUpper(),
              "{E09D739D-CCD4-44EE-8EBA-3FBF8BE4FC58}");
}

TEST(OutputFormatsTest, ParametersByIndex) {
    EncoderParameters jpeg, tiff;
    for (int i : {0, 1, 9, 10})
        EXPECT_EQ(ParametersFor(i, jpeg, tiff), &jpeg);
    for (int i : {5, 6})
        EXPECT_EQ(ParametersFor(i, jpeg, tiff), &tiff);
    for (int i : {2, 3, 4, 7, 8, 1000, -1})
        EXPECT_EQ(ParametersFor(i, jpeg, tiff), nullptr) << i;
}

// The lists the windows and the converter show come from the table; these
// are the texts users know, in their order.
TEST(FormatsTest, DerivedListsKeepTheirTextsAndOrder) {
    EXPECT_EQ(
        OpenDialogFilter({".emf", ".wmf"}, {"Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)"}),
        "All (*.png *.gif *.jpg *.jpeg *.bmp *.tiff *.tif *.ico *.webp *.heic *.heif *.avif "
        "*.jxl *.emf *.wmf);;"
        "Portable Network Graphics (*.png);;GIF Image (*.gif);;JPEG Image File (*.jpg);;"
        "JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;Icons (*.ico);;TIFF (*.tiff);;"
        "TIFF (*.tif);;WebP Image (*.webp);;HEIF Image (*.heic);;HEIF Image (*.heif);;"
        "AVIF Image (*.avif);;JPEG XL Image (*.jxl);;"
        "Enhanced Metafiles (*.emf);;Metafiles (*.wmf)");
    const char* const words[] = {"JPG", "JPEG", "GIF", "BMP", "PNG", "TIFF", "TIF", "ICO"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(OutputFormats()[i].number, i);
        EXPECT_STREQ(OutputFormats()[i].word, words[i]);
        EXPECT_EQ(FindOutput(i), &OutputFormats()[i]);
    }
    // The later outputs, after "same as the source".
    EXPECT_EQ(OutputFormats()[8].number, 9);
    EXPECT_STREQ(OutputFormats()[8].word, "WEBP");
    EXPECT_EQ(OutputFormats()[9].number, 10);
    EXPECT_STREQ(OutputFormats()[9].word, "AVIF");
    EXPECT_EQ(FindOutput(kSourceFormatIndex), nullptr);
    EXPECT_EQ(FindOutput(kNoFormat), nullptr);
}

// The list and the folder scans admit any letter case; the last dot counts.
TEST(FormatsTest, SupportedNamesIgnoreLetterCase) {
    const std::pair<const char*, bool> cases[] = {
        {"a.jpg", true},         {"a.JPG", true},      {"a.TiF", true},     {"x.png.ico", true},
        {"a.jpe", false},        {"jpg", false},       {"a.png.gz", false}, {"a.", false},
        {"IMG_0001.HEIC", true}, {"a.Heif", true},     {"a.WebP", true},    {"a.AVIF", true},
        {"a.JXL", true},         {"a.jxl.txt", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(IsSupportedImage(name), ok) << name;
}

// Every format is found by its first bytes, and each row reads what it sniffs.
TEST(FormatsTest, ContentPicksTheFormat) {
    const std::pair<QByteArray, const char*> cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), "jpeg"},
        {QByteArray("\x89PNG\r\n\x1A\n", 8), "png"},
        {"GIF87a", "gif"},
        {"GIF89a", "gif"},
        {"BM", "bmp"},
        {QByteArray("II*\0", 4), "tiff"},
        {QByteArray("MM\0+", 4), "tiff"},
        {QByteArray("\0\0\1\0\1\0", 6), "ico"},
        {QByteArray("\0\0\1\0\0\0", 6), nullptr}, // an icon directory without entries
        {QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), "webp"},
        {QByteArray("RIFF\0\0\0\0WAVEfmt ", 16), nullptr},
        {QByteArray("\0\0\0\x18"
                    "ftypheic\0\0\0\0mif1heic",
                    24),
         "heif"},
        {QByteArray("\0\0\0\x18"
                    "ftypmif1\0\0\0\0mif1heic",
                    24),
         "heif"},
        {QByteArray("\0\0\0\x1C"
                    "ftypavif\0\0\0\0avifmif1miaf",
                    28),
         "avif"},
        {QByteArray("\0\0\0\x18"
                    "ftypmif1\0\0\0\0mif1avif",
                    24),
         "avif"},
        {QByteArray("\0\0\0\x18"
                    "ftypisom\0\0\0\0isomavc1",
                    24),
         nullptr}, // a video
        {QByteArray("\xFF\x0A\xFA\x7F", 4), "jxl"},
        {QByteArray("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12), "jxl"},
        {"GIF88a", nullptr},
        {"", nullptr},
    };
    for (const auto& [head, name] : cases) {
        const ImageFormat* f = SniffFormat(head);
        if (!name) {
            EXPECT_EQ(f, nullptr) << head.toHex().constData();
            continue;
        }
        ASSERT_NE(f, nullptr) << name;
        EXPECT_STREQ(f->name, name);
        EXPECT_EQ(FormatNamed(name), f);
    }
}

// Whatever an output's encoder writes, the content test takes for the
// output's own format: opaque frames and frames with alpha (several encoders
// write another layout for each), and every TIFF compression choice (three
// of them write a bilevel picture).
TEST(FormatsTest, EveryOutputSniffsBackAsItsOwnFormat) {
    QImage opaque(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, qRgb(x * 10, y * 15, 255 - x * 10));
    QImage alpha = opaque.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < alpha.width(); ++x)
        alpha.setPixel(x, 0, qRgba(0, 0, 0, 0));

    EncoderParameters jpeg;
    ParamJPEG(jpeg, 80);
    ASSERT_FALSE(OutputFormats().empty());
    for (const OutputFormat& out : OutputFormats()) {
        ASSERT_NE(out.format, nullptr) << out.extension;
        ASSERT_NE(out.format->encode, nullptr) << out.extension;
        const std::vector<int> choices = out.format->parameters == ParameterSet::Tiff
                                             ? std::vector<int>{0, 1, 2, 3, 4}
                                             : std::vector<int>{-1};
        for (const int choice : choices) {
            for (const QImage* frame : {&opaque, &alpha}) {
                SCOPED_TRACE(std::string(out.extension) + " choice " + std::to_string(choice) +
                             (frame == &alpha ? " with alpha" : " opaque"));
                EncoderParameters tiff;
                ParamTIFF(tiff, choice);
                EncodeRequest request;
                request.parameters = ParametersFor(out.number, jpeg, tiff);
                request.iconSize = frame->size();
                QString error;
                const QByteArray bytes = EncodeFrame(*frame, *out.format, request, &error);
                ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
                QBuffer buffer;
                buffer.setData(bytes);
                ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
                const ImageFormat* format = SniffImage(buffer);
                ASSERT_NE(format, nullptr) << bytes.left(16).toHex().constData();
                EXPECT_EQ(format, out.format) << "sniffed as " << format->name;
                EXPECT_EQ(buffer.pos(), 0);
            }
        }
    }
}

// How each format's outputs take the source's photo information: exiv2
// rewrites the formats it can write into, AVIF's encoder embeds the blocks
// itself, the rest hold none. A new row must say which, here too.
TEST(FormatsTest, EveryFormatHasItsPhotoInformationRoute) {
    const std::pair<const char*, InfoRoute> routes[] = {
        {"jpeg", InfoRoute::Rewrite}, {"png", InfoRoute::Rewrite},  {"tiff", InfoRoute::Rewrite},
        {"webp", InfoRoute::Rewrite}, {"avif", InfoRoute::Encoder}, {"gif", InfoRoute::None},
        {"bmp", InfoRoute::None},     {"ico", InfoRoute::None},     {"heif", InfoRoute::None},
        {"jxl", InfoRoute::None},
    };
    for (const ImageFormat& f : ImageFormats()) {
        const auto route = std::find_if(std::begin(routes), std::end(routes), [&](const auto& r) {
            return std::strcmp(r.first, f.name) == 0;
        });
        ASSERT_NE(route, std::end(routes)) << "no route expected for " << f.name;
        EXPECT_EQ(f.infoRoute, route->second) << f.name;
        // A format that is only read has nothing to take the information into.
        if (!f.encode) {
            EXPECT_EQ(f.infoRoute, InfoRoute::None) << f.name;
        }
    }
    EXPECT_EQ(ImageFormats().size(), std::size(routes));
}
