// The canvas size of a HEIF grid, read from the file's own boxes before
// libheif allocates it.

#include "imaging/HeifGrid.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A grid of one 64 x 64 tile whose grid data (in the idat box) declares the
// canvas; the image's properties say 17 x 9.
const QString kGrid = QStringLiteral(
    PIXOLT_SOURCE_DIR "/tests/imaging/fixtures/fuzz/heif-grid-canvas-beyond-image.heic");
constexpr int kCanvasAt = 0x5f; // the grid data's 16-bit width and height

std::optional<QSize> Canvas(const QByteArray& file, quint32 item) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return decode::HeifGridCanvas(buffer, 0, file.size(), item);
}

} // namespace

TEST(HeifGridTest, TheCanvasComesFromTheGridData) {
    const QByteArray grid = Read(kGrid);
    ASSERT_FALSE(grid.isEmpty());
    EXPECT_EQ(Canvas(grid, 2), QSize(24577, 4361)); // item 2 is the grid
    EXPECT_EQ(Canvas(grid, 1), std::nullopt);       // item 1 its tile
    QByteArray fitting = grid;
    fitting.replace(kCanvasAt, 4, QByteArray::fromHex("00110009"));
    EXPECT_EQ(Canvas(fitting, 2), QSize(17, 9));
    // Cut anywhere, the boxes give no answer rather than a wrong one.
    for (int cut : {8, 40, 0x5e, 0x62})
        EXPECT_EQ(Canvas(grid.left(cut), 2), std::nullopt) << cut;
    const QByteArray plain = Read(QStringLiteral(PIXOLT_SOURCE_DIR "/fuzz/seeds/heif/small.heic"));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(Canvas(plain, 1), std::nullopt);
}
