// Fill's crop and pad's border, drawn in the one resampling pass: the frame
// against references drawn here from the resampler alone, and the attention
// anchor on pictures whose detail lies in one place.

#include "TestPictures.h"
#include "imageops/ApplyEdits.h"
#include "imageops/Attention.h"
#include "imaging/Resample.h"

#include <QImage>
#include <QTransform>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

// The whole source resampled to `size` on its own, as a plain resize would.
QImage Resized(const QImage& source, QSize size) {
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const AxisAlignedMap map{false, double(size.width()) / source.width(), 0.0,
                             double(size.height()) / source.height(), 0.0};
    EXPECT_TRUE(ResampleAxisAligned(source, out, map));
    return out;
}

// A clockwise quarter turn, pixel by pixel.
QImage TurnedRight(const QImage& in) {
    QImage out(in.height(), in.width(), in.format());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            out.setPixel(in.height() - 1 - y, x, in.pixel(x, y));
    return out;
}

FrameEdits Placed(QSize target, QRect placement, QSize sourceSize) {
    FrameEdits e;
    e.frame.target = target;
    e.frame.placement = placement;
    e.frame.sourceSize = sourceSize;
    return e;
}

} // namespace

// Fill: the frame is the window of the picture resized to cover it, pixel
// for pixel, whether the source comes whole, row by row, stored on its
// side, or the row turns the frame.
TEST(PlacementTest, TheCropIsTheWindowOfTheCoveringPicture) {
    const QImage source = test::SeededNoise(97, 61, 777);
    const QRect cover(-20, 0, 79, 50); // 97 x 61 scaled to 79 x 50, 20 cut on the left
    const QImage reference = Resized(source, cover.size()).copy(20, 0, 50, 50);
    const FrameEdits edits = Placed({50, 50}, cover, source.size());

    const RenderedFrame whole = ApplyEdits(source, edits, EditStage::Orientation);
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
    EXPECT_EQ(whole.image.size(), QSize(50, 50));
    EXPECT_EQ(whole.image, reference);
    EXPECT_EQ(whole.placement, cover);
    test::PictureRows rows(source);
    EXPECT_EQ(ApplyEdits(rows, edits, EditStage::Orientation).image, reference);

    // Stored on its side (EXIF 6: turned right to stand upright).
    const QImage stored = source.transformed(QTransform().rotate(-90));
    ASSERT_EQ(stored.size(), QSize(61, 97));
    FrameEdits sideways = edits;
    sideways.frame.sourceOrientation = 6;
    FrameEdits uprightWhole = Placed(cover.size(), {}, source.size());
    uprightWhole.frame.sourceOrientation = 6;
    const QImage uprightReference =
        ApplyEdits(stored, uprightWhole, EditStage::Orientation).image.copy(20, 0, 50, 50);
    EXPECT_EQ(ApplyEdits(stored, sideways, EditStage::Orientation).image, uprightReference);

    // The row's own turn turns the cropped frame.
    FrameEdits turned = edits;
    turned.row.Angle = 90;
    EXPECT_EQ(ApplyEdits(source, turned, EditStage::Orientation).image, TurnedRight(reference));
}

// Pad: the picture resized to its part of the frame lies at the offset, the
// border around it is the background, opaque or transparent.
TEST(PlacementTest, TheBorderSurroundsThePictureAtItsOffset) {
    const QImage source = test::SeededNoise(97, 61, 777);
    const QRect inside(7, 9, 40, 25);
    const QImage picture = Resized(source, inside.size());
    for (const QRgb background : {qRgb(255, 0, 0), qRgba(0, 0, 0, 0), qRgb(10, 200, 30)}) {
        FrameEdits edits = Placed({60, 40}, inside, source.size());
        edits.frame.background = background;
        test::PictureRows rows(source);
        for (const RenderedFrame& f : {ApplyEdits(source, edits, EditStage::Orientation),
                                       ApplyEdits(rows, edits, EditStage::Orientation)}) {
            ASSERT_TRUE(f.ok()) << f.error.toStdString();
            ASSERT_EQ(f.image.size(), QSize(60, 40));
            int wrong = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 60; ++x) {
                    const QRgb got = f.image.pixel(x, y);
                    const QRgb want = inside.contains(x, y)
                                          ? picture.pixel(x - inside.x(), y - inside.y())
                                          : qPremultiply(background);
                    wrong += got != want;
                }
            EXPECT_EQ(wrong, 0) << std::hex << background;
        }
    }
    // At the source's own scale the picture is copied as it is.
    FrameEdits exact = Placed({100, 70}, QRect(2, 4, 97, 61), source.size());
    exact.frame.background = qRgb(255, 255, 255);
    const QImage frame = ApplyEdits(source, exact, EditStage::Orientation).image;
    EXPECT_EQ(frame.copy(2, 4, 97, 61), source.convertToFormat(frame.format()));
    EXPECT_EQ(frame.pixel(1, 4), qRgb(255, 255, 255));
    EXPECT_EQ(frame.pixel(99, 69), qRgb(255, 255, 255));
}

namespace {

// A flat grey picture with one part that differs: noise (edges) or a flat
// saturated colour.
QImage FlatWith(QSize size, QRect part, bool noise) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    const QImage detail = test::SeededNoise(part.width(), part.height(), 99);
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            img.setPixel(x, y,
                         noise ? detail.pixel(x - part.left(), y - part.top()) : qRgb(230, 20, 20));
    return img;
}

} // namespace

// The attention keeps the part with the detail: edges or saturation, in
// any corner, for a picture stored on its side too, and the centre when
// there is nothing to choose.
TEST(PlacementTest, AttentionKeepsTheDetailedPart) {
    struct Case {
        const char* what;
        QSize picture;
        QRect detail; // empty: a flat picture
        bool noise;
        QSize window;
        QPoint centre; // the centre anchor's corner
    };
    const Case cases[] = {
        {"noise top right", {300, 100}, {240, 0, 60, 30}, true, {100, 100}, {100, 0}},
        {"noise top left", {300, 100}, {0, 0, 60, 30}, true, {100, 100}, {100, 0}},
        {"noise bottom of a tall one", {90, 400}, {0, 350, 30, 50}, true, {90, 90}, {0, 155}},
        {"a red patch on the left", {300, 100}, {10, 40, 40, 40}, false, {100, 100}, {100, 0}},
        {"a red patch a little right of the centre",
         {400, 100},
         {220, 10, 20, 20},
         false,
         {100, 100},
         {150, 0}},
        {"nothing to choose", {300, 100}, {}, true, {100, 100}, {100, 0}},
        {"nothing to choose, odd slack", {301, 100}, {}, true, {100, 100}, {100, 0}},
    };
    for (const Case& c : cases) {
        const QImage picture = FlatWith(c.picture, c.detail, c.noise);
        // The same picture as a decoder hands it out smaller, and stored on
        // its side (EXIF 6), gives the same choice.
        const QImage half =
            picture.scaled(c.picture / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage stored = picture.transformed(QTransform().rotate(-90));
        const QPoint corners[] = {AttentionCorner(picture, 1, c.picture, c.window),
                                  AttentionCorner(half, 1, c.picture, c.window),
                                  AttentionCorner(stored, 6, c.picture, c.window)};
        for (const QPoint corner : corners) {
            const QRect kept(corner, c.window);
            EXPECT_TRUE(QRect(QPoint(0, 0), c.picture).contains(kept)) << c.what;
            if (c.detail.isEmpty())
                EXPECT_EQ(corner, c.centre) << c.what;
            else
                EXPECT_TRUE(kept.contains(c.detail))
                    << c.what << ": kept from " << corner.x() << "," << corner.y();
        }
    }

    // Through the edit stage: the crop follows the corner, whole or streamed.
    const QImage picture = FlatWith({300, 100}, {240, 0, 60, 30}, true);
    FrameEdits edits = Placed({100, 100}, {-100, 0, 300, 100}, {300, 100});
    edits.frame.attention = true;
    test::PictureRows rows(picture);
    for (const RenderedFrame& f : {ApplyEdits(picture, edits, EditStage::Orientation),
                                   ApplyEdits(rows, edits, EditStage::Orientation)}) {
        ASSERT_TRUE(f.ok()) << f.error.toStdString();
        EXPECT_EQ(f.placement, QRect(-200, 0, 300, 100));
        EXPECT_EQ(f.image, picture.copy(200, 0, 100, 100).convertToFormat(f.image.format()));
    }
}
