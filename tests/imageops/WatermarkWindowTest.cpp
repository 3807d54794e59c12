#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "convert/Preview.h"
#include "imagelist/ui/PictureBox.h"
#include "imageops/Logo.h"
#include "imageops/RenderFrame.h"
#include "imageops/ui/WatemarkModule.h"
#include "lang/Language.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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
        auto form = std::make_unique<TWaterMarkForm>(
            path, row, kEnglish, [p = path](qint32 w, qint32 h, RowSettings& r) {
                return RotateImageWindow(p, w, h, r);
            });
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
             form->AcceptWatermarkButton, form->LogoFileEdit, form->LogoFileButton,
             form->LogoRemoveButton, form->LogoOpacityTrackBar, form->LogoWidthSpinEdit,
             form->LogoWidthUnitComboBox, form->LogoAnchorComboBox, form->LogoOffsetXSpinEdit,
             form->LogoOffsetYSpinEdit}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty())
            << w->objectName().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->SpinEditX)->text(QAccessible::Name),
              "X:");
}

namespace {

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

} // namespace

// The logo page: a chosen logo shows on the preview where its anchor, width
// and offset put it; what the window stores places it on the output at the
// same spot, scaled from the preview; an unreadable file is refused at once.
TEST_F(WatermarkWindowTest, TheLogoPageShowsTheLogoAndStoresItInTheRow) {
    test::RecordingDesktop desktop;
    const QString dir = test::MakeTempDir();
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir + "/logo.png"));
    test::WriteBytes(dir + "/damaged.png", test::Contents(dir + "/logo.png").left(60));

    RowSettings row;
    auto form = Open(row);
    EXPECT_EQ(form->PageControl1->tabText(1), LangText("LogoWatermarkOptLng", kEnglish));
    EXPECT_TRUE(form->LogoFileEdit->text().isEmpty());
    EXPECT_EQ(form->LogoOpacityTrackBar->value(), 100);
    EXPECT_EQ(form->LogoWidthSpinEdit->value(), 15);
    EXPECT_EQ(form->LogoWidthUnitComboBox->currentIndex(), kLogoPercent);
    EXPECT_EQ(form->LogoAnchorComboBox->currentIndex(), kLogoBottomRight);
    const QImage plain = form->WatermarkImage->Picture();

    desktop.nextFile = dir + "/damaged.png";
    form->LogoFileButton->click();
    ASSERT_EQ(desktop.messages.size(), 1);
    EXPECT_TRUE(desktop.messages[0].text.contains(dir + "/damaged.png"));
    EXPECT_TRUE(form->LogoFileEdit->text().isEmpty());

    desktop.nextFile = dir + "/logo.png";
    form->LogoFileButton->click();
    EXPECT_EQ(form->LogoFileEdit->text(), dir + "/logo.png");
    // 15% of 380 is 57 x 29, in the lower right corner of the 380 x 285 preview.
    const QImage shown = form->WatermarkImage->Picture();
    EXPECT_EQ(shown.pixel(323, 256), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(379, 284), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(322, 270), plain.pixel(322, 270));
    EXPECT_EQ(shown.pixel(350, 255), plain.pixel(350, 255));

    form->LogoOpacityTrackBar->setValue(50);
    EXPECT_EQ(form->LogoOpacityValueLabel->text(), "50%");
    EXPECT_TRUE(Near(form->WatermarkImage->Picture().pixel(350, 270), qRgb(255, 128, 128)));
    // The other unit holds the same width: the preview does not move.
    const QImage before = form->WatermarkImage->Picture();
    form->LogoWidthUnitComboBox->setCurrentIndex(kLogoPixels);
    EXPECT_EQ(form->LogoWidthSpinEdit->value(), 57);
    EXPECT_EQ(form->WatermarkImage->Picture(), before);

    form->LogoAnchorComboBox->setCurrentIndex(kLogoTopLeft);
    form->LogoOffsetXSpinEdit->setValue(10);
    form->LogoOffsetYSpinEdit->setValue(5);
    EXPECT_TRUE(Near(form->WatermarkImage->Picture().pixel(10, 5), qRgb(255, 128, 128)));
    EXPECT_EQ(form->WatermarkImage->Picture().pixel(9, 5), plain.pixel(9, 5));
    form->close();
    EXPECT_EQ(row.LogoFile, dir + "/logo.png");
    EXPECT_EQ(row.LogoOpacity, 50);
    EXPECT_EQ(row.LogoWidth, 57);
    EXPECT_EQ(row.LogoWidthUnit, kLogoPixels);
    EXPECT_EQ(row.LogoAnchor, kLogoTopLeft);
    EXPECT_EQ(row.LogoX, 10);
    EXPECT_EQ(row.LogoY, 5);
    EXPECT_EQ(row.LogoRefWidth, 380);
    EXPECT_EQ(row.LogoRefHeight, 285);

    // On an output twice the preview's size the logo lands twice as far in,
    // twice as large: 114 x 57 at (20, 10).
    const QImage source(path);
    FrameRequest request;
    request.target = QSize(760, 570);
    request.sourceSize = source.size();
    const RenderedFrame output = RenderFrame(source, row, request);
    ASSERT_TRUE(output.ok()) << output.error.toStdString();
    EXPECT_TRUE(Near(output.image.pixel(20, 10), qRgb(255, 128, 128)));
    EXPECT_TRUE(Near(output.image.pixel(133, 66), qRgb(255, 128, 128)));
    EXPECT_EQ(output.image.pixel(19, 10), qRgb(255, 255, 255));
    EXPECT_EQ(output.image.pixel(134, 40), qRgb(255, 255, 255));
    EXPECT_EQ(output.image.pixel(60, 67), qRgb(255, 255, 255));

    // Opened again it shows the row's logo; removed, the row has none.
    auto again = Open(row);
    EXPECT_EQ(again->LogoFileEdit->text(), dir + "/logo.png");
    EXPECT_EQ(again->LogoWidthUnitComboBox->currentIndex(), kLogoPixels);
    EXPECT_EQ(again->LogoWidthSpinEdit->value(), 57);
    EXPECT_EQ(again->LogoOffsetYSpinEdit->value(), 5);
    EXPECT_TRUE(Near(again->WatermarkImage->Picture().pixel(10, 5), qRgb(255, 128, 128)));
    again->LogoRemoveButton->click();
    EXPECT_EQ(again->WatermarkImage->Picture(), plain);
    again->close();
    RowSettings none;
    none.WatermarkFont = row.WatermarkFont; // what the text page stores
    none.WatermarkFontSize = row.WatermarkFontSize;
    none.WatermarkTransparency = row.WatermarkTransparency;
    none.WatermarkRefWidth = row.WatermarkRefWidth;
    none.WatermarkRefHeight = row.WatermarkRefHeight;
    EXPECT_TRUE(row == none) << "no logo: the fields of a new record";
}
