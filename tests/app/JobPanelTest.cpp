#include "app/ui/JobPanel.h"
#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "app/ui/MainModule.h"
#include "app/ui/SizeModeControls.h"
#include "convert/ConvertImage.h"
#include "imaging/Formats.h"
#include "job/Job.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <vector>

using namespace pixolt;

namespace {

// The part of a job the panel states.
Job PanelPart(int width, int height, bool keep, bool fixed, bool original, int format,
              const QString& folder) {
    Job job;
    job.size.width = width;
    job.size.height = height;
    job.size.keepProportions = keep;
    job.size.fixedHeight = fixed;
    job.size.originalSize = original;
    job.formatIndex = format;
    job.folder = folder;
    return job;
}

} // namespace

TEST(JobPanelTest, ShowsAJobsPartAndReadsItBack) {
    JobPanel panel(nullptr);
    const Job cases[] = {
        PanelPart(800, 600, false, false, false, 0, "/out"),
        PanelPart(1, 99999, true, false, false, 7, "/out/ico"),
        PanelPart(640, 480, false, true, true, kSourceFormatIndex, QString()),
        PanelPart(320, 200, true, true, false, 9, "/webp"),
        PanelPart(1024, 768, false, false, false, 10, "/avif"),
    };
    for (const Job& job : cases) {
        SCOPED_TRACE(job.formatIndex);
        panel.Show(job);
        Job back;
        EXPECT_TRUE(panel.ReadInto(back).empty());
        EXPECT_EQ(back.size, job.size);
        EXPECT_EQ(back.formatIndex, job.formatIndex);
        EXPECT_EQ(back.folder, job.folder);
        EXPECT_EQ(panel.ChangeImageComboBox->currentIndex() == 1, job.size.originalSize);
    }
    // A standard size chosen stays chosen while the job leaves original size off.
    panel.ChangeImageComboBox->setCurrentIndex(5);
    panel.Show(PanelPart(700, 500, false, false, false, 0, "/out"));
    EXPECT_EQ(panel.ChangeImageComboBox->currentIndex(), 5);
    EXPECT_EQ(panel.WidthImage->text(), "700");
}

TEST(JobPanelTest, ASizeFieldWithoutANumberGivesNoOutput) {
    JobPanel panel(nullptr);
    const struct {
        const char* width;
        const char* height;
        bool numbers;
        int readWidth;
    } cases[] = {{"10", "20", true, 10},
                 {"", "20", false, 0},
                 {"10", "", false, 10},
                 {"1x", "20", false, 0}};
    for (const auto& c : cases) {
        panel.WidthImage->setText(c.width);
        panel.HeightImage->setText(c.height);
        Job job;
        const std::string_view problem = panel.ReadInto(job);
        EXPECT_EQ(problem, c.numbers ? "" : "FailNoNumberLng") << c.width << "," << c.height;
        EXPECT_EQ(job.size.width, c.readWidth);
    }
}

// The window's job: the panel's part and what the settings dialog states,
// read at each use; the rendering's parameters are that job's.
TEST(JobPanelTest, TheWindowsJobJoinsThePanelAndTheLiveSettings) {
    test::ClearSettings();
    TPixoltForm form;
    form.InformationGroupBox->Show(PanelPart(300, 200, true, false, false, 4, "/out"));
    LiveSettings& live = form.Live();
    live.Set(key::JPEG_Quality, 55);
    live.Set(key::Compression_TIFF, 2);
    live.Set(key::FileName, 1);
    live.Set(key::NameFile, QStringLiteral("small_"));
    live.Set(key::ChangeFileName, true);
    live.Set(key::ReplaceName, QStringLiteral("photo"));
    live.Set(key::ShrinkOnly, true);
    live.Set(key::StripLocation, true);
    const Job job = form.ReadJob();
    EXPECT_EQ(job.size.width, 300);
    EXPECT_TRUE(job.size.keepProportions);
    EXPECT_TRUE(job.size.shrinkOnly);
    EXPECT_EQ(job.formatIndex, 4);
    EXPECT_EQ(job.folder, "/out");
    EXPECT_EQ(job.encoder.jpegQuality, 55);
    EXPECT_EQ(job.encoder.tiffCompression, 2);
    EXPECT_EQ(job.naming.fileNameMode, 1);
    EXPECT_EQ(job.naming.nameText, "small_");
    EXPECT_TRUE(job.naming.changeFileName);
    EXPECT_EQ(job.naming.replaceName, "photo");
    EXPECT_TRUE(job.stripLocation);
    EXPECT_FALSE(job.stripInfo);
    EXPECT_EQ(form.ReadJobParams(), job.Params());

    form.HeightImage->clear();
    std::string_view problem;
    EXPECT_EQ(form.ReadJob(&problem).size.height, 0);
    EXPECT_EQ(problem, "FailNoNumberLng");
    EXPECT_EQ(form.ReadJobParams().problem, "FailNoNumberLng");
}

namespace {

// A job of each sizing mode with every number of the modes set.
Job ModeJob(SizeMode mode) {
    Job job = PanelPart(640, 480, false, false, false, 4, "/out");
    job.size.mode = mode;
    job.size.anchor = Anchor::BottomRight;
    job.size.padColor = 0xff2040a0;
    job.size.percentX = 12.5;
    job.size.percentY = 12.5;
    job.size.edge = 777;
    job.size.megapixels = 0.75;
    return job;
}

} // namespace

// Every control of the modes shows the job's value and reads it back, in
// every mode; the fields a mode does not use keep their numbers.
TEST(JobPanelTest, TheSizingModesShowAJobAndReadItBack) {
    JobPanel panel(nullptr);
    std::vector<Job> cases;
    for (int m = 0; m <= int(SizeMode::Megapixels); ++m)
        cases.push_back(ModeJob(SizeMode(m)));
    Job transparent = ModeJob(SizeMode::Pad);
    transparent.size.padColor = kTransparentPad;
    transparent.size.anchor = Anchor::Top;
    cases.push_back(transparent);
    Job attention = ModeJob(SizeMode::Fill);
    attention.size.anchor = Anchor::Attention;
    cases.push_back(attention);
    Job twoSides = ModeJob(SizeMode::Percent);
    twoSides.size.percentY = 200;
    cases.push_back(twoSides);
    Job rulesOn = ModeJob(SizeMode::Rules);
    rulesOn.size.keepProportions = true;
    rulesOn.size.fixedHeight = true;
    cases.push_back(rulesOn);

    for (const Job& job : cases) {
        SCOPED_TRACE(int(job.size.mode));
        panel.Show(PanelPart(1, 1, false, false, false, 0, {})); // something else first
        panel.Show(job);
        Job back;
        EXPECT_TRUE(panel.ReadInto(back).empty());
        EXPECT_EQ(back.size, job.size);
    }
    // One percent field for both sides; a comma is a decimal point too.
    panel.Show(twoSides);
    EXPECT_EQ(panel.Modes->PercentYEdit->text(), "200");
    panel.Modes->PercentXEdit->setText("33,5");
    panel.Modes->PercentYEdit->clear();
    Job back;
    EXPECT_TRUE(panel.ReadInto(back).empty());
    EXPECT_EQ(back.size.percentX, 33.5);
    EXPECT_EQ(back.size.percentY, 33.5);
}

TEST(JobPanelTest, AMissingNumberCountsOnlyInTheModeThatUsesIt) {
    JobPanel panel(nullptr);
    SizeModeControls& m = *panel.Modes;
    const struct {
        SizeMode mode;
        QLineEdit* emptied;
        const char* problem;
    } cases[] = {
        {SizeMode::Percent, m.PercentXEdit, "FailModeNumberLng"},
        {SizeMode::LongEdge, m.EdgeEdit, "FailModeNumberLng"},
        {SizeMode::ShortEdge, m.EdgeEdit, "FailModeNumberLng"},
        {SizeMode::Megapixels, m.MegapixelsEdit, "FailModeNumberLng"},
        {SizeMode::Rules, m.EdgeEdit, ""},
        {SizeMode::Fill, m.MegapixelsEdit, ""},
        // The box modes read the width and height fields; the others do not.
        {SizeMode::Fit, panel.WidthImage, "FailNoNumberLng"},
        {SizeMode::Pad, panel.HeightImage, "FailNoNumberLng"},
        {SizeMode::Percent, panel.WidthImage, ""},
        {SizeMode::Megapixels, panel.HeightImage, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const Job shown = ModeJob(c.mode);
        panel.Show(shown);
        c.emptied->clear();
        Job job = shown;
        EXPECT_EQ(panel.ReadInto(job), c.problem);
        if (std::string_view(c.problem).empty() && c.emptied == m.EdgeEdit) {
            EXPECT_EQ(job.size.edge, 777) << "an unused field keeps the job's number";
        }
    }
    // Numbers out of their range count as missing.
    panel.Show(ModeJob(SizeMode::Megapixels));
    m.MegapixelsEdit->setText("0");
    Job job;
    EXPECT_EQ(panel.ReadInto(job), "FailModeNumberLng");
    panel.Show(ModeJob(SizeMode::Percent));
    m.PercentYEdit->setText("20000");
    EXPECT_EQ(panel.ReadInto(job), "FailModeNumberLng");
}

// Each control is usable while its mode uses it: the rules' check boxes in
// the rules alone, the fields for the rules and the box modes, the anchor for
// fill and pad (attention for fill only), the border for pad, the numbers
// shown for their own mode.
TEST(JobPanelTest, TheModeControlsFollowTheirMode) {
    JobPanel panel(nullptr);
    panel.show();
    SizeModeControls& m = *panel.Modes;
    auto* anchors = qobject_cast<QStandardItemModel*>(m.AnchorComboBox->model());
    ASSERT_NE(anchors, nullptr);
    const int attention = m.AnchorComboBox->findData(int(Anchor::Attention));
    const struct {
        SizeMode mode;
        bool fields, rules, anchor, attention, pad, percent, edge, megapixels;
    } cases[] = {
        {SizeMode::Rules, true, true, false, false, false, false, false, false},
        {SizeMode::Fit, true, false, false, false, false, false, false, false},
        {SizeMode::Fill, true, false, true, true, false, false, false, false},
        {SizeMode::Pad, true, false, true, false, true, false, false, false},
        {SizeMode::Percent, false, false, false, false, false, true, false, false},
        {SizeMode::LongEdge, false, false, false, false, false, false, true, false},
        {SizeMode::ShortEdge, false, false, false, false, false, false, true, false},
        {SizeMode::Megapixels, false, false, false, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        m.SizeModeComboBox->setCurrentIndex(int(c.mode));
        EXPECT_EQ(panel.WidthImage->isEnabled(), c.fields);
        EXPECT_EQ(panel.HeightImage->isEnabled(), c.fields);
        EXPECT_EQ(panel.ChangeImageComboBox->isEnabled(), c.fields);
        EXPECT_EQ(panel.ProportionalCheckBox->isEnabled(), c.rules);
        EXPECT_EQ(panel.FixedHeightCheckBox->isEnabled(), c.rules);
        EXPECT_EQ(m.AnchorComboBox->isEnabled(), c.anchor);
        EXPECT_EQ(anchors->item(attention)->isEnabled(), c.attention);
        EXPECT_EQ(m.PadColorButton->isEnabled(), c.pad);
        EXPECT_EQ(m.PadTransparentCheckBox->isEnabled(), c.pad);
        EXPECT_EQ(m.PercentXEdit->isVisible(), c.percent);
        EXPECT_EQ(m.PercentYEdit->isVisible(), c.percent);
        EXPECT_EQ(m.EdgeEdit->isVisible(), c.edge);
        EXPECT_EQ(m.MegapixelsEdit->isVisible(), c.megapixels);
    }
    // A transparent border has no colour to choose.
    m.SizeModeComboBox->setCurrentIndex(int(SizeMode::Pad));
    m.PadTransparentCheckBox->setChecked(true);
    EXPECT_FALSE(m.PadColorButton->isEnabled());
    m.PadTransparentCheckBox->setChecked(false);
    EXPECT_TRUE(m.PadColorButton->isEnabled());
}

// The colour button asks the desktop and shows what was chosen; cancelling
// keeps the colour.
TEST(JobPanelTest, ThePadColourIsChosenThroughTheDesktop) {
    test::RecordingDesktop desktop;
    JobPanel panel(nullptr);
    SizeModeControls& m = *panel.Modes;
    panel.Show(ModeJob(SizeMode::Pad));
    desktop.colorAnswer = [](QColor& c) {
        c = QColor(0x10, 0x80, 0x30);
        return true;
    };
    m.PadColorButton->click();
    Job job;
    panel.ReadInto(job);
    EXPECT_EQ(job.size.padColor, 0xff108030u);
    desktop.colorAnswer = [](QColor& c) {
        c = Qt::red;
        return false;
    };
    m.PadColorButton->click();
    panel.ReadInto(job);
    EXPECT_EQ(job.size.padColor, 0xff108030u);
}
