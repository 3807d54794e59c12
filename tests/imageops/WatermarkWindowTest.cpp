#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "imagelist/ui/PictureBox.h"
#include "imageops/ui/WatemarkModule.h"
#include "lang/Language.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

class WatermarkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = test::MakeTempDir() + "/p.png";
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(path, "PNG"));
    }

    std::unique_ptr<TWaterMarkForm> Open(RowSettings& row) {
        auto form = std::make_unique<TWaterMarkForm>(path, row, kEnglish);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    QString path;
};

} // namespace

TEST_F(WatermarkWindowTest, NewRowOpensWithTheDefaultsAndStoresThemOnClose) {
    RowSettings row;
    auto form = Open(row);
    EXPECT_TRUE(form->TextWatemarkMemo->toPlainText().isEmpty());
    EXPECT_EQ(form->WatermarkFont().family(), "Tahoma");
    EXPECT_EQ(form->WatermarkFont().pointSize(), 8);
    EXPECT_EQ(form->WatermarkColor(), QColor(Qt::black));
    EXPECT_EQ(form->SpinEditX->value(), 0);
    EXPECT_EQ(form->SpinEditY->value(), 0);
    EXPECT_EQ(form->PositionCursorLabel->text(), "0x0");
    EXPECT_EQ(form->TransparentWatermarkTextProgressBar->value(), 1);
    EXPECT_EQ(form->Label3->text(), "0%");
    EXPECT_EQ(form->FontNameLabel->text(), LangText("FontOptLng", kEnglish) + "Tahoma");
    // The preview is the picture fitted to the box: 380 wide, proportions kept.
    EXPECT_EQ(form->WatermarkImage->Picture().size(), QSize(380, 285));
    EXPECT_EQ(form->SpinEditX->minimum(), -380);
    EXPECT_EQ(form->SpinEditY->maximum(), 285);

    form->close();
    EXPECT_TRUE(row.WatermarkText.isEmpty());
    EXPECT_EQ(row.WatermarkFont, "Tahoma");
    EXPECT_EQ(row.WatermarkFontSize, 8);
    EXPECT_EQ(row.WatermarkColor, 0);
    EXPECT_EQ(row.WatermarkTransparency, 1);
    EXPECT_EQ(row.WatermarkRefWidth, 380);
    EXPECT_EQ(row.WatermarkRefHeight, 285);
}

TEST_F(WatermarkWindowTest, EditsShowInThePreviewAndReachTheRow) {
    test::RecordingDesktop desktop; // answers the font and colour choosers
    RowSettings row;
    auto form = Open(row);
    const QImage plain = form->WatermarkImage->Picture();
    desktop.colorAnswer = [](QColor& c) {
        c = QColor(0x12, 0x34, 0x56);
        return true;
    };
    desktop.fontAnswer = [](QFont& f) {
        f.setFamily("DejaVu Sans");
        f.setPointSize(30);
        return true;
    };
    form->ColorFontButton->click();
    form->OpenWatermarkFontButton->click();
    EXPECT_EQ(form->SizeFontLabel->text(), LangText("SizeOptLng", kEnglish) + "30");
    EXPECT_EQ(form->StatusPanel(2)->text(), form->SizeFontLabel->text());
    QTest::keyClicks(form->TextWatemarkMemo, "one");
    QTest::keyClick(form->TextWatemarkMemo, Qt::Key_Return);
    QTest::keyClicks(form->TextWatemarkMemo, "two");
    EXPECT_NE(form->WatermarkImage->Picture(), plain);

    form->TransparentWatermarkTextProgressBar->setValue(25);
    EXPECT_EQ(form->Label3->text(), "50%");
    EXPECT_EQ(form->TransparentWatermarkTextProgressBar->toolTip(),
              LangText("TransparencyOptLng", kEnglish) + "50%");
    EXPECT_EQ(form->StatusPanel(3)->text(), LangText("TransparencyOptLng", kEnglish) + "50%");

    // Full transparency leaves the picture as it was.
    form->TransparentWatermarkTextProgressBar->setValue(50);
    EXPECT_EQ(form->WatermarkImage->Picture(), plain);
    form->TransparentWatermarkTextProgressBar->setValue(25);

    // A cancelled dialog changes nothing.
    desktop.fontAnswer = [](QFont& f) {
        f.setPointSize(99);
        return false;
    };
    form->OpenWatermarkFontButton->click();
    EXPECT_EQ(form->WatermarkFont().pointSize(), 30);

    form->SpinEditX->setValue(100);
    form->SpinEditY->setValue(1000); // brought to the limit
    form->close();
    EXPECT_EQ(row.WatermarkText, "one\r\ntwo\r\n");
    EXPECT_EQ(row.WatermarkFont, "DejaVu Sans");
    EXPECT_EQ(row.WatermarkFontSize, 30);
    EXPECT_EQ(row.WatermarkColor, 0x563412);
    EXPECT_EQ(row.WatermarkX, 100);
    EXPECT_EQ(row.WatermarkY, 285);
    EXPECT_EQ(row.WatermarkTransparency, 25);
    row.WatermarkY = 50; // back on the picture

    // Opened again, the window shows what the row holds.
    auto again = Open(row);
    EXPECT_EQ(again->TextWatemarkMemo->toPlainText(), "one\ntwo");
    EXPECT_EQ(again->WatermarkFont().family(), "DejaVu Sans");
    EXPECT_EQ(again->WatermarkColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(again->TransparentWatermarkTextProgressBar->value(), 25);
    EXPECT_EQ(again->Label3->text(), "50%");
    EXPECT_EQ(again->SpinEditX->value(), 100);
    EXPECT_NE(again->WatermarkImage->Picture(), plain);
}

TEST_F(WatermarkWindowTest, MousePlacesTheText) {
    RowSettings row;
    auto form = Open(row);
    PictureBox* image = form->WatermarkImage;
    // The 380 x 285 picture sits centred in the 380 x 379 box: 47 pixels down.
    const int top = (image->height() - 285) / 2;
    QTest::mouseMove(image, QPoint(120, top + 45));
    EXPECT_EQ(form->PositionCursorLabel->text(), "120x45");
    EXPECT_EQ(image->cursor().shape(), Qt::PointingHandCursor);
    // Above the picture the last position inside it stays.
    QTest::mouseMove(image, QPoint(10, 2));
    EXPECT_EQ(form->PositionCursorLabel->text(), "120x45");
    EXPECT_EQ(image->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(10, 2));
    EXPECT_EQ(form->SpinEditX->value(), 120);
    EXPECT_EQ(form->SpinEditY->value(), 45);
}

TEST_F(WatermarkWindowTest, EveryControlIsNamedForAssistiveTools) {
    RowSettings row;
    auto form = Open(row);
    EXPECT_EQ(form->windowTitle(), LangText("WatermarkLng", kEnglish));
    // What a screen reader announces: a button's text, a picture's own name,
    // an edit's, bar's or number box's label.
    for (QWidget* w : std::initializer_list<QWidget*>{
             form->WatermarkImage, form->TextWatemarkMemo,
             form->TransparentWatermarkTextProgressBar, form->OpenWatermarkFontButton,
             form->ColorFontButton, form->ColorPaintBox, form->SpinEditX, form->SpinEditY,
             form->AcceptWatermarkButton}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty())
            << w->objectName().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->SpinEditX)->text(QAccessible::Name),
              "X:");
}
