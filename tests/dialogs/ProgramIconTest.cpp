/*
 * Follows the program icon from its SVG source to the pictures drawn from it. The file in the
 * source tree must match the resource built into the program, the drawn picture must sit centred
 * at several sizes, and the about window must show that same picture.
 */
#include "dialogs/ui/AboutModule.h"
#include "dialogs/ui/Pictures.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

// Rows of the picture that hold any visible pixel: first and last.
std::pair<int, int> InkedRows(const QPixmap& pm) {
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    // Both stay -1 for a fully transparent picture, which then fails the lower bound of the first
    // row.
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) {
                if (first < 0) first = y;
                last = y;
                // One visible pixel settles a row, and `last` moves on with every later row that
                // has one.
                break;
            }
    return {first, last};
}

} // namespace

TEST(ProgramIconTest, TheIconIsAPlainSvgFileInTheTreeAndInTheProgram) {
    QFile tree(QStringLiteral(PIXOLT_SOURCE_DIR "/app/icons/pixoltx.svg"));
    QFile built(QStringLiteral(":/icons/pixoltx.svg"));
    ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << "the resource is not linked in";
    const QByteArray svg = tree.readAll();
    EXPECT_EQ(built.readAll(), svg);
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 256 256\""));
}

TEST(ProgramIconTest, DrawnCentredAtEverySize) {
    // The icon is as wide as the picture. At 49 by 57, 8 rows are left over, 4 above and 4 below,
    // so it covers rows 4 to 52.
    const struct {
        QSize size;
        int firstRow, lastRow; // the square icon is centred in a tall picture
    } cases[] = {
        {QSize(16, 16), 0, 15},
        {QSize(256, 256), 0, 255},
        {QSize(49, 57), 4, 52},
        {QSize(176, 176), 0, 175},
    };
    for (const auto& c : cases) {
        const QPixmap pm = ProgramPicture(c.size);
        ASSERT_EQ(pm.deviceIndependentSize().toSize(), c.size);
        const auto [first, last] = InkedRows(pm);
        // The drawing leaves a few transparent rows of its own at the edges.
        EXPECT_GE(first, c.firstRow) << c.size.width() << "x" << c.size.height();
        // The margin allowed grows with the width: at 49 it is 5 rows, so the first inked row may
        // be 4 to 9 and the last 47 to 52.
        EXPECT_LE(first, c.firstRow + c.size.width() / 10 + 1) << c.size.height();
        EXPECT_LE(last, c.lastRow) << c.size.height();
        EXPECT_GE(last, c.lastRow - c.size.width() / 10 - 1) << c.size.height();
    }
    const QIcon icon = ProgramIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
}

TEST(ProgramIconTest, TheAboutWindowShowsIt) {
    TAboutForm about(0);
    const QPixmap shown = about.ImageAbout->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.toImage(), ProgramPicture(QSize(49, 57)).toImage());
}
