#include "imageops/Logo.h"
#include "TestEnv.h"
#include "imageops/ApplyEdits.h"
#include "lang/Language.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pixolt;

namespace {

// A 20 x 10 logo with transparency: an opaque red left half, a half
// transparent green right half, and a clear column at the right edge.
QImage TwoHalves() {
    QImage logo(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            logo.setPixel(x, y,
                          x == 19  ? qRgba(0, 0, 0, 0)
                          : x < 10 ? qRgba(255, 0, 0, 255)
                                   : qRgba(0, 255, 0, 128));
    return logo;
}

QString SavedPng(const QImage& image, const QString& name = QStringLiteral("logo.png")) {
    const QString path = test::MakeTempDir() + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

RowSettings WithLogo(const QString& path) {
    RowSettings row;
    row.LogoFile = path;
    row.LogoOpacity = 100;
    return row;
}

// The conversion's edit stage on a flat picture of the frame's size, which
// it copies exactly before the logo goes on.
RenderedFrame Render(const QImage& picture, const RowSettings& row) {
    FrameEdits edits{row, {}};
    edits.frame.target = picture.size();
    edits.frame.sourceSize = picture.size();
    edits.frame.widthField = picture.width();
    edits.frame.heightField = picture.height();
    return ApplyEdits(picture, edits, EditStage::All);
}

QImage Flat(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// `logo` composed over `background` at (x, y) with `opacity`, worked out
// pixel by pixel on premultiplied values: the reference the drawing is held to.
QImage ComposedByHand(const QImage& background, const QImage& logo, QPoint at, double opacity) {
    QImage out = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage l = logo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < l.height(); ++y)
        for (int x = 0; x < l.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (!out.rect().contains(p)) continue;
            const QRgb s = l.pixel(x, y);
            const QRgb d = out.pixel(p);
            const double sa = qAlpha(s) * opacity / 255.0;
            auto mix = [&](int sc, int dc) {
                return int(std::lround(sc * opacity + dc * (1.0 - sa)));
            };
            out.setPixel(p, qRgba(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)),
                                  mix(qBlue(s), qBlue(d)), mix(qAlpha(s), qAlpha(d))));
        }
    return out;
}

// The largest difference of any channel of any pixel.
int Distance(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1000;
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

// Each of the nine anchors, with an offset that moves the logo inwards from
// the edges it is anchored at (and right and down from a centre line), at
// 60% opacity, on an opaque and on a transparent output: the frame is the
// background with the logo composed over it where the table says.
TEST(LogoTest, EachAnchorPlacesTheLogoWhereTheReferenceDrawsIt) {
    const QImage logo = TwoHalves();
    RowSettings row = WithLogo(SavedPng(logo));
    row.LogoOpacity = 60;
    row.LogoWidth = 20; // its own size, in pixels of the output
    row.LogoWidthUnit = kLogoPixels;
    row.LogoX = 5;
    row.LogoY = 7;
    struct Case {
        LogoAnchor anchor;
        QPoint at; // on a 100 x 80 frame, logo 20 x 10
    };
    const Case cases[] = {
        {kLogoTopLeft, {5, 7}},     {kLogoTop, {45, 7}},     {kLogoTopRight, {75, 7}},
        {kLogoLeft, {5, 42}},       {kLogoCenter, {45, 42}}, {kLogoRight, {75, 42}},
        {kLogoBottomLeft, {5, 63}}, {kLogoBottom, {45, 63}}, {kLogoBottomRight, {75, 63}},
    };
    for (const QColor background : {QColor(40, 80, 200), QColor(Qt::transparent)}) {
        const QImage picture = Flat({100, 80}, background);
        for (const Case& c : cases) {
            row.LogoAnchor = c.anchor;
            const RenderedFrame frame = Render(picture, row);
            ASSERT_TRUE(frame.ok()) << frame.error.toStdString();
            EXPECT_LE(Distance(frame.image, ComposedByHand(picture, logo, c.at, 0.6)), 2)
                << "anchor " << c.anchor << " on alpha " << background.alpha();
        }
    }
}

TEST(LogoTest, OpacityRunsFromInvisibleToTheLogoItself) {
    const QImage logo = TwoHalves();
    RowSettings row = WithLogo(SavedPng(logo));
    row.LogoAnchor = kLogoTopLeft;
    const QImage picture = Flat({30, 20}, QColor(Qt::white));
    row.LogoOpacity = 0;
    EXPECT_EQ(Render(picture, row).image, picture);
    row.LogoOpacity = 100;
    const QImage full = Render(picture, row).image;
    EXPECT_EQ(full.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_LE(Distance(full, ComposedByHand(picture, logo, {0, 0}, 1.0)), 1);
}

// Where and how large: a share of the output's width, pixels of a reference
// picture scaled to the output (offsets too), the logo's own size, and a
// logo larger than the output shrunk to fit it whole, proportions kept.
TEST(LogoTest, SizeAndOffsetFollowTheOutputOrTheReference) {
    struct Case {
        const char* what;
        QSize logo;
        qint32 width, unit;
        QSize reference;
        QPoint offset;
        LogoAnchor anchor;
        QSize frame;
        QRect expected;
    };
    const Case cases[] = {
        {"15% of the width",
         {40, 20},
         15,
         kLogoPercent,
         {},
         {20, 20},
         kLogoBottomRight,
         {1000, 600},
         {830, 505, 150, 75}},
        {"pixels of the output",
         {40, 20},
         200,
         kLogoPixels,
         {},
         {0, 0},
         kLogoTopLeft,
         {1000, 600},
         {0, 0, 200, 100}},
        {"pixels of a reference half the size",
         {40, 20},
         100,
         kLogoPixels,
         {500, 300},
         {10, 5},
         kLogoBottomRight,
         {1000, 600},
         {780, 490, 200, 100}},
        {"own size",
         {40, 20},
         0,
         kLogoPercent,
         {},
         {0, 0},
         kLogoCenter,
         {100, 60},
         {30, 20, 40, 20}},
        {"wider than the output",
         {40, 20},
         200,
         kLogoPercent,
         {},
         {0, 0},
         kLogoTopLeft,
         {30, 30},
         {0, 0, 30, 15}},
        {"taller than the output",
         {10, 40},
         50,
         kLogoPercent,
         {},
         {0, 0},
         kLogoBottomRight,
         {60, 30},
         {52, 0, 8, 30}},
        {"centred with an offset",
         {40, 20},
         20,
         kLogoPercent,
         {},
         {-5, 3},
         kLogoCenter,
         {100, 100},
         {35, 48, 20, 10}},
    };
    for (const Case& c : cases) {
        RowSettings row = WithLogo(QStringLiteral("logo.png"));
        row.LogoWidth = c.width;
        row.LogoWidthUnit = c.unit;
        row.LogoRefWidth = c.reference.width();
        row.LogoRefHeight = c.reference.height();
        row.LogoX = c.offset.x();
        row.LogoY = c.offset.y();
        row.LogoAnchor = c.anchor;
        const auto place = PlaceLogo(row, c.logo, c.frame);
        ASSERT_TRUE(place) << c.what;
        EXPECT_EQ(place->rect, c.expected) << c.what;
    }
    EXPECT_FALSE(PlaceLogo(RowSettings{}, {40, 20}, {100, 100})) << "no logo";
}

TEST(LogoTest, ALogoLargerThanTheOutputShowsWhole) {
    // Opaque red with a blue last column: shrunk, the blue stays at the
    // output's right edge.
    QImage logo(400, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 390; x < 400; ++x)
            logo.setPixel(x, y, qRgb(0, 0, 255));
    RowSettings row = WithLogo(SavedPng(logo));
    row.LogoWidth = 400;
    row.LogoWidthUnit = kLogoPixels;
    row.LogoAnchor = kLogoCenter;
    const RenderedFrame frame = Render(Flat({80, 60}, QColor(Qt::white)), row);
    ASSERT_TRUE(frame.ok());
    // 80 x 20, centred: white above and below, red across, blue at the right.
    EXPECT_EQ(frame.image.pixel(40, 10), qRgb(255, 255, 255));
    EXPECT_EQ(frame.image.pixel(0, 30), qRgb(255, 0, 0));
    EXPECT_EQ(frame.image.pixel(79, 30), qRgb(0, 0, 255));
    EXPECT_EQ(frame.image.pixel(40, 49), qRgb(255, 255, 255));
}

// Shrunk with filtering, not by picking pixels: a fine checkerboard becomes
// an even grey.
TEST(LogoTest, AShrunkLogoIsFilteredNotSampled) {
    QImage board(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    RowSettings row = WithLogo(SavedPng(board));
    row.LogoWidth = 100; // of a 16 pixel frame
    const RenderedFrame frame = Render(Flat({16, 16}, QColor(Qt::red)), row);
    ASSERT_TRUE(frame.ok());
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            EXPECT_NEAR(qGray(frame.image.pixel(x, y)), 128, 12) << x << "," << y;
}

TEST(LogoTest, AnSvgLogoIsDrawnAtTheSizeItIsShown) {
    const QString dir = test::MakeTempDir();
    // A blue box with a yellow border one unit wide: drawn at four times its
    // size the border is four pixels wide and sharp.
    test::WriteBytes(dir + "/logo.svg",
                     R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
                     R"(<rect width="20" height="10" fill="#ffff00"/>)"
                     R"(<rect x="1" y="1" width="18" height="8" fill="#0000ff"/></svg>)");
    // No width or height: the view box gives the size.
    test::WriteBytes(dir + "/box.svg",
                     R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 15">)"
                     R"(<rect width="30" height="15" fill="#00ff00"/></svg>)");
    const auto load = LoadLogo(dir + "/logo.svg");
    ASSERT_TRUE(load.ok()) << load.error.toStdString();
    EXPECT_TRUE(load.logo->IsVector());
    EXPECT_EQ(load.logo->Size(), QSize(20, 10));
    ASSERT_TRUE(LoadLogo(dir + "/box.svg").ok());
    EXPECT_EQ(LoadLogo(dir + "/box.svg").logo->Size(), QSize(30, 15));

    RowSettings row = WithLogo(dir + "/logo.svg");
    row.LogoWidth = 80;
    row.LogoWidthUnit = kLogoPixels;
    const RenderedFrame frame = Render(Flat({100, 50}, QColor(Qt::white)), row);
    ASSERT_TRUE(frame.ok()) << frame.error.toStdString();
    const QImage& f = frame.image;
    EXPECT_EQ(f.pixel(1, 1), qRgb(255, 255, 0));
    EXPECT_EQ(f.pixel(3, 20), qRgb(255, 255, 0));
    EXPECT_EQ(f.pixel(4, 20), qRgb(0, 0, 255));
    EXPECT_EQ(f.pixel(75, 35), qRgb(0, 0, 255));
    EXPECT_EQ(f.pixel(76, 35), qRgb(255, 255, 0));
    EXPECT_EQ(f.pixel(80, 20), qRgb(255, 255, 255));
    EXPECT_EQ(f.pixel(20, 40), qRgb(255, 255, 255));
}

// A logo that cannot be read is named with its reason before a run, and a
// row that meets one anyway gets no frame rather than one without its logo.
TEST(LogoTest, AnUnreadableLogoIsNamedWithItsReason) {
    const QString dir = test::MakeTempDir();
    QFile::copy(SavedPng(TwoHalves()), dir + "/whole.png");
    const QByteArray png = test::Contents(dir + "/whole.png");
    test::WriteBytes(dir + "/cut.png", png.left(png.size() / 2));
    test::WriteBytes(dir + "/empty.png", {});
    test::WriteBytes(dir + "/notes.txt", "a logo, honestly");
    test::WriteBytes(dir + "/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    struct Case {
        const char* file;
        const char* words;
    };
    const Case cases[] = {
        {"cut.png", "PNG"},
        {"empty.png", "empty"},
        {"notes.txt", "not a supported"},
        {"broken.svg", "not a supported"},
        {"missing.png", "No such file"},
        {"", "folder"},
    };
    for (const Case& c : cases) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.file);
        const QString problem = LogoProblem(path, kEnglish);
        EXPECT_TRUE(problem.contains(path)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(c.words), Qt::CaseInsensitive))
            << c.file << ": " << problem.toStdString();
        const RenderedFrame frame = Render(Flat({10, 10}, QColor(Qt::white)), WithLogo(path));
        EXPECT_FALSE(frame.ok()) << c.file;
        EXPECT_TRUE(frame.error.contains(path)) << frame.error.toStdString();
    }
    EXPECT_TRUE(LogoProblem(dir + "/whole.png", kEnglish).isEmpty());
    EXPECT_TRUE(LogoProblem(QString(), kEnglish).isEmpty()) << "no logo, nothing wrong";

    // Before a run of the list: the first row whose logo cannot be used, in
    // the window's language.
    RowSettingsTable rows;
    rows.SizeRowSettings(4);
    rows.Ref(1).LogoFile = dir + "/whole.png";
    EXPECT_TRUE(LogoProblemOfRows(rows, kEnglish).isEmpty());
    rows.Ref(2).LogoFile = dir + "/cut.png";
    rows.Ref(3).LogoFile = dir + "/empty.png";
    const QString problem = LogoProblemOfRows(rows, 0);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("логотип ") + dir + "/cut.png"))
        << problem.toStdString();
}

// The cache knows a file by its time and size: a logo changed between two
// runs, or mended after a refusal, is read again.
TEST(LogoTest, AChangedLogoFileIsReadAgain) {
    // Uncompressed, so that both pictures give files of one size.
    const QString path = test::MakeTempDir() + "/logo.bmp";
    test::WriteBytes(path, "broken");
    EXPECT_FALSE(LoadLogo(path).ok());

    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path, "BMP"));
    const auto first = LoadLogo(path);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(first.logo->Render({4, 4}).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(LoadLogo(path).logo, first.logo) << "read once";

    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(path, "BMP"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(LoadLogo(path).logo->Render({4, 4}).pixel(0, 0), qRgb(0, 0, 255));
}

// Rows rendered at once on several threads share the logo and get the
// same pixels as each alone, also when their sizes differ in turn.
TEST(LogoTest, RowsOnSeveralThreadsShareTheLogo) {
    RowSettings row = WithLogo(SavedPng(TwoHalves().scaled(200, 100)));
    row.LogoWidth = 30;
    row.LogoAnchor = kLogoBottomRight;
    const QImage pictures[2] = {Flat({120, 90}, QColor(Qt::gray)),
                                Flat({90, 120}, QColor(Qt::gray))};
    const QImage alone[2] = {Render(pictures[0], row).image, Render(pictures[1], row).image};
    ASSERT_FALSE(alone[0].isNull() || alone[1].isNull());
    QList<int> rows;
    for (int i = 0; i < 64; ++i)
        rows << i;
    const QList<QImage> frames = QtConcurrent::blockingMapped(
        rows, [&](int i) { return Render(pictures[i % 2], row).image; });
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(frames[i], alone[i % 2]) << i;
}
