// The sizing modes beside the window's rules: every mode's size for
// portrait, landscape, square, tiny, huge and odd sources, with and without
// shrink-only, where fill's crop and pad's border put the picture, and the
// one rounding rule that keeps every size whole.

#include "JpegFixtures.h"
#include "TestEnv.h"
#include "convert/ConvertImage.h"
#include "convert/TargetSize.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace pixolt;

namespace {

SizeRules Mode(SizeMode mode, qint32 w = 0, qint32 h = 0) {
    SizeRules r;
    r.mode = mode;
    r.width = w;
    r.height = h;
    return r;
}

SizeRules Anchored(SizeRules r, Anchor anchor) {
    r.anchor = anchor;
    return r;
}

SizeRules Shrink(SizeRules r) {
    r.shrinkOnly = true;
    return r;
}

SizeRules Percent(double x, double y) {
    SizeRules r = Mode(SizeMode::Percent);
    r.percentX = x;
    r.percentY = y;
    return r;
}

SizeRules Edge(SizeMode mode, qint32 n) {
    SizeRules r = Mode(mode);
    r.edge = n;
    return r;
}

SizeRules Megapixels(double n) {
    SizeRules r = Mode(SizeMode::Megapixels);
    r.megapixels = n;
    return r;
}

constexpr QSize kLandscape{3000, 2000};
constexpr QSize kPortrait{2000, 3000};
constexpr QSize kSquare{1000, 1000};
constexpr QSize kTiny{3, 2};
constexpr QSize kHuge{10000, 10000}; // the pixel limit itself
constexpr QSize kOdd{1001, 667};

struct ModeCase {
    const char* what;
    SizeRules rules;
    QSize source;
    QSize frame;     // empty: refused
    QRect placement; // empty: the whole frame
};

} // namespace

TEST(SizeModesTest, EveryModeSizesEverySource) {
    using M = SizeMode;
    const ModeCase cases[] = {
        // Fit: the binding side exact, the other derived.
        {"fit landscape", Mode(M::Fit, 800, 600), kLandscape, {800, 533}, {}},
        {"fit portrait", Mode(M::Fit, 800, 600), kPortrait, {400, 600}, {}},
        {"fit square", Mode(M::Fit, 800, 600), kSquare, {600, 600}, {}},
        {"fit tiny enlarges", Mode(M::Fit, 800, 600), kTiny, {800, 533}, {}},
        {"fit tiny, shrink only", Shrink(Mode(M::Fit, 800, 600)), kTiny, {3, 2}, {}},
        {"fit huge", Mode(M::Fit, 800, 600), kHuge, {600, 600}, {}},
        {"fit odd", Mode(M::Fit, 500, 500), kOdd, {500, 333}, {}},
        {"fit shrink only, larger on one side",
         Shrink(Mode(M::Fit, 800, 600)),
         {1000, 500},
         {800, 400},
         {}},
        // Fill: the frame is the box, the picture covers it, the anchor crops.
        {"fill landscape, halves up",
         Mode(M::Fill, 333, 333),
         kLandscape,
         {333, 333},
         {-83, 0, 500, 333}},
        {"fill portrait", Mode(M::Fill, 333, 333), kPortrait, {333, 333}, {0, -83, 333, 500}},
        {"fill square", Mode(M::Fill, 300, 200), kSquare, {300, 200}, {0, -50, 300, 300}},
        {"fill odd", Mode(M::Fill, 400, 400), kOdd, {400, 400}, {-100, 0, 600, 400}},
        {"fill huge", Mode(M::Fill, 9999, 5000), kHuge, {9999, 5000}, {0, -2499, 9999, 9999}},
        {"fill tiny enlarges", Mode(M::Fill, 333, 333), kTiny, {333, 333}, {-83, 0, 500, 333}},
        {"fill tiny, shrink only: no crop needed",
         Shrink(Mode(M::Fill, 333, 333)),
         kTiny,
         {3, 2},
         {}},
        {"fill shrink only: cropped at the source's own scale",
         Shrink(Mode(M::Fill, 200, 200)),
         {400, 100},
         {200, 100},
         {-100, 0, 400, 100}},
        {"fill shrink only, a larger source is filled as ever",
         Shrink(Mode(M::Fill, 333, 333)),
         kLandscape,
         {333, 333},
         {-83, 0, 500, 333}},
        {"fill left",
         Anchored(Mode(M::Fill, 333, 333), Anchor::Left),
         kLandscape,
         {333, 333},
         {0, 0, 500, 333}},
        {"fill right",
         Anchored(Mode(M::Fill, 333, 333), Anchor::Right),
         kLandscape,
         {333, 333},
         {-167, 0, 500, 333}},
        {"fill top of a landscape stays centred across",
         Anchored(Mode(M::Fill, 333, 333), Anchor::Top),
         kLandscape,
         {333, 333},
         {-83, 0, 500, 333}},
        {"fill bottom-left of a portrait",
         Anchored(Mode(M::Fill, 333, 333), Anchor::BottomLeft),
         kPortrait,
         {333, 333},
         {0, -167, 333, 500}},
        {"fill attention starts at the centre (the picture decides later)",
         Anchored(Mode(M::Fill, 333, 333), Anchor::Attention),
         kLandscape,
         {333, 333},
         {-83, 0, 500, 333}},
        // Pad: fitted, then bordered to the box, the slack split by the anchor.
        {"pad landscape", Mode(M::Pad, 500, 500), kLandscape, {500, 500}, {0, 83, 500, 333}},
        {"pad portrait", Mode(M::Pad, 500, 500), kPortrait, {500, 500}, {83, 0, 333, 500}},
        {"pad odd", Mode(M::Pad, 500, 500), kOdd, {500, 500}, {0, 83, 500, 333}},
        {"pad square into a wide box",
         Mode(M::Pad, 300, 100),
         kSquare,
         {300, 100},
         {100, 0, 100, 100}},
        {"pad bottom",
         Anchored(Mode(M::Pad, 500, 500), Anchor::Bottom),
         kLandscape,
         {500, 500},
         {0, 167, 500, 333}},
        {"pad top-right of a portrait",
         Anchored(Mode(M::Pad, 500, 500), Anchor::TopRight),
         kPortrait,
         {500, 500},
         {167, 0, 333, 500}},
        {"pad attention is the centre",
         Anchored(Mode(M::Pad, 500, 500), Anchor::Attention),
         kLandscape,
         {500, 500},
         {0, 83, 500, 333}},
        {"pad tiny enlarges", Mode(M::Pad, 500, 500), kTiny, {500, 500}, {0, 83, 500, 333}},
        {"pad tiny, shrink only: the source bordered",
         Shrink(Mode(M::Pad, 500, 500)),
         kTiny,
         {500, 500},
         {248, 249, 3, 2}},
        // Percent: each side rounded, halves up, never below 1.
        {"percent halves up", Percent(50, 50), kOdd, {501, 334}, {}},
        {"percent per side", Percent(10, 20), kLandscape, {300, 400}, {}},
        {"percent enlarges", Percent(150, 150), kLandscape, {4500, 3000}, {}},
        {"percent, shrink only", Shrink(Percent(150, 50)), kLandscape, {3000, 1000}, {}},
        {"percent of a tiny source is at least 1", Percent(1, 1), kTiny, {1, 1}, {}},
        {"percent fraction", Percent(12.5, 12.5), kPortrait, {250, 375}, {}},
        {"percent 0", Percent(0, 50), kLandscape, {}, {}},
        {"percent beyond the pixel limit", Percent(10000, 10000), kHuge, {}, {}},
        // Long and short edge: portrait and landscape alike.
        {"long edge landscape", Edge(M::LongEdge, 800), kLandscape, {800, 533}, {}},
        {"long edge portrait", Edge(M::LongEdge, 800), kPortrait, {533, 800}, {}},
        {"long edge square", Edge(M::LongEdge, 800), kSquare, {800, 800}, {}},
        {"long edge odd", Edge(M::LongEdge, 800), kOdd, {800, 533}, {}},
        {"long edge tiny enlarges", Edge(M::LongEdge, 800), kTiny, {800, 533}, {}},
        {"long edge tiny, shrink only", Shrink(Edge(M::LongEdge, 800)), kTiny, {3, 2}, {}},
        {"long edge huge", Edge(M::LongEdge, 2000), kHuge, {2000, 2000}, {}},
        {"long edge beyond the pixel limit", Edge(M::LongEdge, 99999), kHuge, {}, {}},
        {"short edge landscape", Edge(M::ShortEdge, 800), kLandscape, {1200, 800}, {}},
        {"short edge portrait", Edge(M::ShortEdge, 800), kPortrait, {800, 1200}, {}},
        {"short edge square", Edge(M::ShortEdge, 800), kSquare, {800, 800}, {}},
        {"short edge enlarges", Edge(M::ShortEdge, 2500), kLandscape, {3750, 2500}, {}},
        {"short edge, shrink only", Shrink(Edge(M::ShortEdge, 2500)), kLandscape, {3000, 2000}, {}},
        {"edge 0", Edge(M::LongEdge, 0), kLandscape, {}, {}},
        // Megapixels: both sides down, the area within N million.
        {"megapixels landscape", Megapixels(2), kLandscape, {1732, 1154}, {}},
        {"megapixels portrait", Megapixels(2), kPortrait, {1154, 1732}, {}},
        {"megapixels never enlarge", Megapixels(2), kSquare, {1000, 1000}, {}},
        {"megapixels huge at the limit", Megapixels(100), kHuge, {10000, 10000}, {}},
        {"megapixels of a decimal binary cannot hold",
         Megapixels(0.015),
         {300, 200},
         {150, 100},
         {}},
        {"megapixels of one pixel", Megapixels(0.000001), kLandscape, {1, 1}, {}},
        {"megapixels 0", Megapixels(0), kLandscape, {}, {}},
        // What no mode can size.
        {"fit without a box", Mode(M::Fit, 0, 600), kLandscape, {}, {}},
        {"pad without a source size", Mode(M::Pad, 500, 500), {0, 0}, {}, {}},
        {"fill beyond the pixel limit", Mode(M::Fill, 20000, 20000), kLandscape, {}, {}},
        {"fill whose picture is longer than any picture",
         Mode(M::Fill, 99999, 1),
         {1, 100000},
         {},
         {}},
    };
    for (const auto& c : cases) {
        const TargetSizeResult r = TargetSize(c.rules, c.source);
        if (c.frame.isEmpty()) {
            EXPECT_FALSE(r.ok()) << c.what << ": gave " << r.size.width() << "x" << r.size.height();
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(r.size, c.frame)
            << c.what << ": gave " << r.size.width() << "x" << r.size.height();
        const QRect placement = c.placement.isEmpty() ? QRect(QPoint(0, 0), c.frame) : c.placement;
        EXPECT_EQ(r.placement, placement)
            << c.what << ": placed at " << r.placement.x() << "," << r.placement.y() << " "
            << r.placement.width() << "x" << r.placement.height();
    }
}

// Over many sources and boxes: fill and pad come out exactly W x H, fill's
// picture covers the frame and pad's lies inside it, both keep the source's
// proportions to within the rounding of one side, and the centre anchor
// splits the overflow or the border evenly to within one pixel.
TEST(SizeModesTest, FillAndPadAreExactlyTheBoxAndCentredWithinAPixel) {
    const QSize sources[] = {{3000, 2000}, {2000, 3000}, {1001, 667}, {7, 5},
                             {1, 999},     {4999, 3},    {640, 480},  {333, 333}};
    const QSize boxes[] = {{333, 333}, {100, 37}, {1, 1}, {1920, 1080}, {99, 1000}, {640, 480}};
    for (const QSize source : sources)
        for (const QSize box : boxes)
            for (const SizeMode mode : {SizeMode::Fill, SizeMode::Pad}) {
                const TargetSizeResult r =
                    TargetSize(Mode(mode, box.width(), box.height()), source);
                const std::string what =
                    std::to_string(source.width()) + "x" + std::to_string(source.height()) +
                    " into " + std::to_string(box.width()) + "x" + std::to_string(box.height()) +
                    (mode == SizeMode::Fill ? " fill" : " pad");
                ASSERT_TRUE(r.ok()) << what << ": " << r.error.toStdString();
                EXPECT_EQ(r.size, box) << what;
                const QRect frame(QPoint(0, 0), box);
                const QRect at = r.placement;
                if (mode == SizeMode::Fill)
                    EXPECT_TRUE(at.contains(frame)) << what;
                else
                    EXPECT_TRUE(frame.contains(at)) << what;
                // Proportions: the derived side is within half a pixel of
                // exact, or 1 where exact is less.
                const double exactH = double(at.width()) * source.height() / source.width();
                const double exactW = double(at.height()) * source.width() / source.height();
                const auto near = [](int side, double exact) {
                    return std::fabs(side - exact) <= 0.5 || (side == 1 && exact < 1.0);
                };
                EXPECT_TRUE(near(at.height(), exactH) || near(at.width(), exactW)) << what;
                const int before = std::abs(at.left());
                const int beforeY = std::abs(at.top());
                const int after = std::abs((at.left() + at.width()) - box.width());
                const int afterY = std::abs((at.top() + at.height()) - box.height());
                EXPECT_LE(std::abs(before - after), 1) << what;
                EXPECT_LE(std::abs(beforeY - afterY), 1) << what;
            }
}

// The window's rules keep their own arithmetic whatever the modes' numbers
// say, and their frame is the whole picture.
TEST(SizeModesTest, TheRulesIgnoreTheModesNumbers) {
    SizeRules rules;
    rules.width = 800;
    rules.keepProportions = true;
    SizeRules noisy = rules;
    noisy.anchor = Anchor::Right;
    noisy.padColor = 0xff00ff00;
    noisy.percentX = 5;
    noisy.edge = 7;
    noisy.megapixels = 0.1;
    const TargetSizeResult a = TargetSize(rules, {100, 375});
    const TargetSizeResult b = TargetSize(noisy, {100, 375});
    EXPECT_EQ(a.size, QSize(800, 2999));
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.placement, QRect(0, 0, 800, 2999));
}

// The modes on the whole road, from files: pad is fit with a border, fill
// is the covering picture cropped, and the attention's crop is the anchor
// a person would have picked; a JPEG is shrunk on load for the part drawn,
// so each comes out as the plain resize of its part would.
namespace {

QImage Gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x / 7 + y / 5) % 2 ? 200 : 40));
    return img;
}

RenderedRow Render(const QString& path, const SizeRules& size) {
    RowJob job;
    job.path = path;
    job.job.size = size;
    job.job.formatIndex = 4; // png
    return RenderRow(job);
}

} // namespace

TEST(SizeModesRenderTest, PadIsFitBorderedAndFillIsTheCoverCropped) {
    const QString dir = test::MakeTempDir();
    const QImage picture = Gradient(1600, 400);
    test::WriteBytes(dir + "/wide.jpg", test::WriteJpeg(picture, false));
    ASSERT_TRUE(picture.save(dir + "/wide.png"));
    for (const char* name : {"/wide.jpg", "/wide.png"}) {
        const QString path = dir + name;
        // Pad 200 x 200 around fit's 200 x 50, green above and below.
        SizeRules pad = Mode(SizeMode::Pad, 200, 200);
        pad.padColor = qRgb(0, 255, 0);
        const RenderedRow padded = Render(path, pad);
        const RenderedRow fitted = Render(path, Mode(SizeMode::Fit, 200, 200));
        ASSERT_FALSE(padded.failure.failed()) << padded.failure.detail.toStdString();
        ASSERT_EQ(fitted.frame.size(), QSize(200, 50)) << name;
        ASSERT_EQ(padded.frame.size(), QSize(200, 200)) << name;
        EXPECT_EQ(padded.iconSize, QSize(200, 200));
        EXPECT_EQ(padded.frame.copy(0, 75, 200, 50), fitted.frame) << name;
        for (const QPoint p : {QPoint(0, 0), QPoint(199, 74), QPoint(0, 125), QPoint(199, 199)})
            EXPECT_EQ(padded.frame.pixel(p), qRgb(0, 255, 0)) << name;

        // Fill 100 x 100 out of the 400 x 100 that covers it, the middle kept.
        const RenderedRow filled = Render(path, Mode(SizeMode::Fill, 100, 100));
        const RenderedRow cover = Render(path, Mode(SizeMode::Rules, 400, 100));
        ASSERT_EQ(filled.frame.size(), QSize(100, 100)) << name;
        EXPECT_EQ(filled.frame, cover.frame.copy(150, 0, 100, 100)) << name;
        SizeRules right = Mode(SizeMode::Fill, 100, 100);
        right.anchor = Anchor::Right;
        EXPECT_EQ(Render(path, right).frame, cover.frame.copy(300, 0, 100, 100)) << name;
    }
}

TEST(SizeModesRenderTest, AttentionCropsWhereTheDetailIs) {
    const QString dir = test::MakeTempDir();
    // Flat, with noise in the bottom left corner.
    QImage picture(900, 300, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    quint32 state = 5;
    for (int y = 200; y < 300; ++y)
        for (int x = 0; x < 150; ++x) {
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    ASSERT_TRUE(picture.save(dir + "/corner.png")); // read row by row
    test::WriteBytes(dir + "/corner.jpg", test::WriteJpeg(picture, true));
    for (const char* name : {"/corner.png", "/corner.jpg"}) {
        SizeRules attention = Mode(SizeMode::Fill, 150, 150);
        attention.anchor = Anchor::Attention;
        SizeRules left = attention;
        left.anchor = Anchor::Left;
        const RenderedRow chosen = Render(dir + name, attention);
        ASSERT_FALSE(chosen.failure.failed()) << chosen.failure.detail.toStdString();
        EXPECT_EQ(chosen.frame, Render(dir + name, left).frame) << name;
    }
}
