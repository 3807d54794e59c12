// The canvas size of a HEIF grid, read from the file's own boxes before
// libheif allocates it.

#include "imaging/HeifGrid.h"

#include <QBuffer>
#include <QFile>
#include <QSize>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Be(quint32 v, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

QByteArray Box(const char* type, const QByteArray& body) {
    return Be(quint32(8 + body.size()), 4) + QByteArray(type, 4) + body;
}

// A file with just the boxes that locate item 2, a grid, and its data: in
// the idat box (construction method 1) or after the meta box (method 0).
// `sizes` is the location table's byte of offset and length field lengths.
QByteArray GridFile(quint32 width, quint32 height, bool wide, int method = 1, int sizes = 0x44) {
    const QByteArray grid = QByteArray::fromHex(wide ? "00010000" : "00000000") +
                            Be(width, wide ? 4 : 2) + Be(height, wide ? 4 : 2);
    const QByteArray infe =
        Box("infe", QByteArray::fromHex("02000000") + Be(2, 2) + Be(0, 2) + "grid" + '\0');
    const QByteArray iinf = Box("iinf", QByteArray::fromHex("00000000") + Be(1, 2) + infe);
    const QByteArray ftyp = Box("ftyp", "heic" + Be(0, 4) + "mif1heic");
    auto meta = [&](quint32 offset) {
        const QByteArray iloc =
            Box("iloc", QByteArray::fromHex("01000000") + char(sizes) + char(0x00) + Be(1, 2) +
                            Be(2, 2) + Be(quint32(method), 2) + Be(0, 2) + Be(1, 2) +
                            Be(offset, 4) + Be(quint32(grid.size()), 4));
        return Box("meta", QByteArray::fromHex("00000000") + iinf + iloc +
                               (method == 1 ? Box("idat", grid) : QByteArray()));
    };
    if (method == 1) return ftyp + meta(0);
    const qint64 metaSize = meta(0).size();
    return ftyp + meta(quint32(ftyp.size() + metaSize + 8)) + Box("mdat", grid);
}

decode::HeifGrid Grid(const QByteArray& file, quint32 item) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return decode::HeifGridCanvas(buffer, 0, file.size(), item);
}

} // namespace

TEST(HeifGridTest, TheCanvasComesFromTheGridData) {
    const struct {
        QByteArray file;
        std::optional<QSize> canvas;
    } cases[] = {
        {GridFile(4032, 3024, false), QSize(4032, 3024)},   // in the idat box
        {GridFile(24577, 4361, true), QSize(24577, 4361)},  // 32-bit fields
        {GridFile(640, 480, false, 0), QSize(640, 480)},    // in the file, after the meta box
        {GridFile(640, 480, false, 1, 0xaa), std::nullopt}, // fields of odd lengths
        {GridFile(640, 480, false, 2), std::nullopt},       // in another item
    };
    for (const auto& c : cases) {
        const decode::HeifGrid g = Grid(c.file, 2);
        EXPECT_TRUE(g.grid);
        EXPECT_EQ(g.canvas, c.canvas);
        EXPECT_FALSE(Grid(c.file, 1).grid); // no such item
    }
    // Cut anywhere, the boxes give no size rather than a wrong one.
    const QByteArray whole = GridFile(4032, 3024, false);
    for (qsizetype cut = 0; cut < whole.size(); ++cut)
        EXPECT_EQ(Grid(whole.left(cut), 2).canvas, std::nullopt) << cut;
    const QByteArray plain = Read(QStringLiteral(PIXOLT_SOURCE_DIR "/fuzz/seeds/heif/small.heic"));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_FALSE(Grid(plain, 1).grid);
}

namespace {

// A file whose item 1 has the properties `list` (numbers into: 1 ispe
// 4000 x 3000, 2 clap `clap`, 3 irot of a quarter turn, 4 imir), in that
// order.
QByteArray PropertiesFile(const QByteArray& clap, const QByteArray& list) {
    const QByteArray ispe = Box("ispe", Be(0, 4) + Be(4000, 4) + Be(3000, 4));
    const QByteArray ipco = Box("ipco", ispe + Box("clap", clap) + Box("irot", QByteArray(1, 1)) +
                                            Box("imir", QByteArray(1, 0)));
    const QByteArray ipma = Box("ipma", Be(0, 4) + Be(1, 4) + Be(1, 2) + char(list.size()) + list);
    const QByteArray ftyp = Box("ftyp", "avif" + Be(0, 4) + "mif1avif");
    return ftyp + Box("meta", Be(0, 4) + Box("iprp", ipco + ipma));
}

// The clean aperture `w` x `h` moved by (`dx`, `dy`) from the centre.
QByteArray Clap(qint32 w, qint32 h, qint32 dx, qint32 dy, quint32 denominator = 1) {
    return Be(quint32(w), 4) + Be(denominator, 4) + Be(quint32(h), 4) + Be(denominator, 4) +
           Be(quint32(dx), 4) + Be(1, 4) + Be(quint32(dy), 4) + Be(1, 4);
}

std::optional<QSize> Shown(const QByteArray& file, quint32 item = 1) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    const auto layout = decode::HeifItemLayout(buffer, 0, file.size(), item);
    return layout ? std::optional<QSize>(layout->shown) : std::nullopt;
}

} // namespace

TEST(HeifGridTest, TheShownSizeTakesTheTransformationsInTheirOrder) {
    const QByteArray crop = Clap(1000, 500, 0, 0);
    const struct {
        const char* name;
        QByteArray file;
        std::optional<QSize> shown;
    } cases[] = {
        {"coded size alone", PropertiesFile(crop, QByteArray::fromHex("81")), QSize(4000, 3000)},
        {"turned", PropertiesFile(crop, QByteArray::fromHex("8183")), QSize(3000, 4000)},
        // The coded size comes first wherever it is listed.
        {"turned, size last", PropertiesFile(crop, QByteArray::fromHex("8381")), QSize(3000, 4000)},
        {"mirrored", PropertiesFile(crop, QByteArray::fromHex("8184")), QSize(4000, 3000)},
        {"cropped then turned", PropertiesFile(crop, QByteArray::fromHex("818283")),
         QSize(500, 1000)},
        {"turned then cropped", PropertiesFile(crop, QByteArray::fromHex("818382")),
         QSize(1000, 500)},
        // A crop reaching past the picture's edge is clamped to it.
        {"cropped past the edge",
         PropertiesFile(Clap(1000, 500, 1800, 0), QByteArray::fromHex("8182")), QSize(700, 500)},
        {"cropped wider than the picture",
         PropertiesFile(Clap(9000, 500, 0, 0), QByteArray::fromHex("8182")), QSize(4000, 500)},
        // Half-pixel sizes round up from a half.
        {"fractional crop", PropertiesFile(Clap(2001, 1001, 0, 0, 2), QByteArray::fromHex("8182")),
         QSize(1001, 501)},
        // What cannot be read gives no size rather than a wrong one.
        {"no coded size", PropertiesFile(crop, QByteArray::fromHex("83")), std::nullopt},
        {"zero denominator", PropertiesFile(Clap(10, 10, 0, 0, 0), QByteArray::fromHex("8182")),
         std::nullopt},
        {"crop outside the picture",
         PropertiesFile(Clap(10, 10, 5000, 0), QByteArray::fromHex("8182")), std::nullopt},
        {"short crop box", PropertiesFile(crop.left(20), QByteArray::fromHex("8182")),
         std::nullopt},
        // A property number beyond the list is passed over.
        {"unknown property", PropertiesFile(crop, QByteArray::fromHex("8189")), QSize(4000, 3000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(c.file), c.shown);
        EXPECT_EQ(Shown(c.file, 2), std::nullopt); // no such item
    }
    const QByteArray whole = PropertiesFile(crop, QByteArray::fromHex("818283"));
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const std::optional<QSize> shown = Shown(whole.left(cut));
        EXPECT_TRUE(!shown || *shown == QSize(500, 1000) || *shown == QSize(1000, 500) ||
                    *shown == QSize(4000, 3000))
            << cut;
    }
}

// The steps, for a decoder that applies them itself: in the item's order,
// each crop on the picture as it stands after the steps before it.
TEST(HeifGridTest, TheStepsComeInTheItemsOrder) {
    QBuffer buffer;
    const QByteArray file = PropertiesFile(Clap(1000, 500, 0, 0), QByteArray::fromHex("81838482"));
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    const auto layout = decode::HeifItemLayout(buffer, 0, file.size(), 1);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->coded, QSize(4000, 3000));
    ASSERT_EQ(layout->steps.size(), 3u);
    using K = decode::HeifStep::Kind;
    EXPECT_EQ(layout->steps[0].kind, K::Turn);
    EXPECT_EQ(layout->steps[0].quarterTurns, 1);
    EXPECT_EQ(layout->steps[1].kind, K::Mirror);
    EXPECT_TRUE(layout->steps[1].upsideDown); // axis 0, as libheif reads it
    EXPECT_EQ(layout->steps[2].kind, K::Crop);
    // Centred on the turned picture, 3000 x 4000.
    EXPECT_EQ(layout->steps[2].kept, QRect(1000, 1750, 1000, 500));
    EXPECT_EQ(layout->shown, QSize(1000, 500));
}
