#include "app/ui/JobPanel.h"
#include "TestEnv.h"
#include "app/ui/MainModule.h"
#include "convert/ConvertImage.h"
#include "imaging/Formats.h"
#include "job/Job.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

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
