#include "imageops/ApplyEdits.h"
#include "TestPictures.h"
#include "imageops/Filters.h"
#include "imageops/RenderFrame.h"
#include "imageops/Watermark.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

// A row with every kind of edit, so that each stage leaves a mark.
FrameEdits EveryEdit() {
    FrameEdits e;
    e.row.Angle = 90;
    e.row.MirrorScaleX = -1;
    e.row.MirrorScaleY = 1;
    e.row.OffsetX = 55; // stale, from another size
    e.row.Filter = 4;
    e.row.WatermarkText = QStringLiteral("Mark");
    e.row.WatermarkFont = QStringLiteral("DejaVu Sans");
    e.row.WatermarkFontSize = 20;
    e.row.WatermarkColor = 0xffffff;
    e.row.WatermarkTransparency = 1;
    e.row.WatermarkRefWidth = 80;
    e.row.WatermarkRefHeight = 60;
    e.frame.target = QSize(80, 60);
    e.frame.sourceSize = QSize(97, 61);
    e.frame.widthField = 80;
    e.frame.heightField = 60;
    return e;
}

} // namespace

// Each stage runs on what the one before left and the stage named last is
// the last to run: filtering the orientation stage's picture by hand gives
// the filter stage's, and drawing the watermark on that gives the whole
// edit, which is what the conversion renders. Whole and streamed sources
// agree at every stage, and the offsets never depend on where it stops.
TEST(ApplyEditsTest, EachStageBuildsOnTheOneBeforeAndStopsWhereAsked) {
    const QImage source = test::SeededNoise(97, 61, 777);
    const FrameEdits edits = EveryEdit();

    const RenderedFrame oriented = ApplyEdits(source, edits, EditStage::Orientation);
    const RenderedFrame filtered = ApplyEdits(source, edits, EditStage::Filter);
    const RenderedFrame all = ApplyEdits(source, edits, EditStage::All);
    ASSERT_TRUE(oriented.ok() && filtered.ok() && all.ok()) << all.error.toStdString();
    EXPECT_EQ(oriented.image.size(), QSize(60, 80));

    QImage byHand = oriented.image;
    FilterImage(byHand, edits.row.Filter);
    EXPECT_NE(byHand, oriented.image) << "the filter must leave a mark";
    EXPECT_EQ(filtered.image, byHand);
    WatermarkStep(edits.row, edits.frame.sourceSize, edits.frame.widthField,
                  edits.frame.heightField, edits.frame.originalSize, byHand);
    EXPECT_NE(byHand, filtered.image) << "the watermark must leave a mark";
    EXPECT_EQ(all.image, byHand);
    EXPECT_EQ(RenderFrame(source, edits.row, edits.frame).image, all.image);

    for (const RenderedFrame* f : {&oriented, &filtered, &all}) {
        EXPECT_EQ(f->OffsetX, 0);
        EXPECT_EQ(f->OffsetY, -60);
    }
    for (const EditStage stage : {EditStage::Orientation, EditStage::Filter, EditStage::All}) {
        test::PictureRows rows(source);
        EXPECT_EQ(ApplyEdits(rows, edits, stage).image, ApplyEdits(source, edits, stage).image)
            << int(stage);
    }
}

// A source or target that gives no frame gives none at any stage, with the
// offsets still worked out for the record.
TEST(ApplyEditsTest, NoFrameAtAnyStageWithoutSourceOrArea) {
    for (const EditStage stage : {EditStage::Orientation, EditStage::Filter, EditStage::All}) {
        FrameEdits edits = EveryEdit();
        const RenderedFrame noSource = ApplyEdits(QImage(), edits, stage);
        EXPECT_FALSE(noSource.ok());
        EXPECT_FALSE(noSource.error.isEmpty());
        EXPECT_EQ(noSource.OffsetY, -60);
        edits.frame.target = QSize(0, 60);
        const RenderedFrame noArea = ApplyEdits(test::SeededNoise(4, 4, 777), edits, stage);
        EXPECT_FALSE(noArea.ok());
        EXPECT_FALSE(noArea.error.isEmpty());
    }
}
