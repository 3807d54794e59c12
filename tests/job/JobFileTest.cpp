#include "job/JobFile.h"
#include "imaging/Formats.h"
#include "job/JobWords.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace pixolt;

namespace {

// A job in which every field differs from a new job's.
Job EveryFieldSet() {
    Job j;
    j.size = {640, 480, true, true, true, true};
    j.size.mode = SizeMode::Megapixels;
    j.size.anchor = Anchor::BottomLeft;
    j.size.padColor = kTransparentPad;
    j.size.percentX = 12.5;
    j.size.percentY = 33;
    j.size.edge = 777;
    j.size.megapixels = 0.75;
    j.formatIndex = FormatNumberOfWord(QStringLiteral("webp"));
    j.encoder = {55, 1, 9};
    j.folder = QStringLiteral("/tmp/out folder/ä");
    j.naming = {0, QStringLiteral("renamed"), QStringLiteral("pre fix"), true,
                QStringLiteral("{date:%Y%m%d}_{camera}_{n:04} ä")};
    j.existing = RenameAll;
    j.autoOrient = false;
    j.stripInfo = true;
    j.stripLocation = true;
    j.keepDates = KeepDates::Capture;
    j.edits.Angle = 270;
    j.edits.FlipScaleX = 1;
    j.edits.FlipScaleY = -1;
    j.edits.MirrorScaleX = -1;
    j.edits.MirrorScaleY = 1;
    j.edits.Filter = 9;
    j.edits.WatermarkText = QStringLiteral("© Pixolt \"x\"");
    j.edits.WatermarkFont = QStringLiteral("DejaVu Sans");
    j.edits.WatermarkFontSize = 40;
    j.edits.WatermarkColor = 0x0080ff;
    j.edits.WatermarkTransparency = 10;
    j.edits.WatermarkX = -20;
    j.edits.WatermarkY = 30;
    j.edits.WatermarkRefWidth = 800;
    j.edits.WatermarkRefHeight = 600;
    j.edits.LogoFile = QStringLiteral("/srv/brand/лого.svg");
    j.edits.LogoOpacity = 60;
    j.edits.LogoWidth = 2400; // pixels: beyond what a share of the width may be
    j.edits.LogoWidthUnit = 1;
    j.edits.LogoAnchor = 4;
    j.edits.LogoX = -15;
    j.edits.LogoY = 25;
    j.edits.LogoRefWidth = 380;
    j.edits.LogoRefHeight = 285;
    j.referenceFromSource = true;
    j.recursive = true;
    j.firstFrameOnly = true;
    j.threads = 3;
    j.encoder.maxBytes = 500 * 1024;
    j.encoder.keepIfSmaller = true;
    SetOutput webp;
    webp.size = {320, 200, false, true, false, true};
    webp.formatIndex = FormatNumberOfWord(QStringLiteral("avif"));
    webp.encoder = {61, 2, 3, 20000, true};
    webp.name = QStringLiteral("{name}_{width}x{height}.{ext}");
    SetOutput own;
    own.formatIndex = kSourceFormatIndex;
    j.outputs = {webp, own};
    return j;
}

std::optional<Job> Read(const QByteArray& text, JobFileError* error = nullptr) {
    return JobFromJson(text, Job{}, error);
}

TEST(JobFileTest, EveryFieldSurvivesTheRoundTrip) {
    const Job job = EveryFieldSet();
    ASSERT_FALSE(job == Job{});
    JobFileError error;
    const std::optional<Job> back = Read(JobToJson(job), &error);
    ASSERT_TRUE(back) << error.Text("job").toStdString();
    EXPECT_TRUE(*back == job);
    // A new job too: nothing of the defaults is lost either.
    EXPECT_TRUE(*Read(JobToJson(Job{})) == Job{});
}

TEST(JobFileTest, EveryOutputFormatAndChoiceSurvives) {
    for (const QString& word : FormatWords()) {
        Job job;
        job.formatIndex = FormatNumberOfWord(word);
        ASSERT_GE(job.formatIndex, 0) << word.toStdString();
        EXPECT_EQ(Read(JobToJson(job))->formatIndex, job.formatIndex) << word.toStdString();
    }
    for (int tiff = 0; tiff < 5; ++tiff) {
        Job job;
        job.encoder.tiffCompression = tiff;
        EXPECT_EQ(Read(JobToJson(job))->encoder.tiffCompression, tiff);
    }
    for (ExistingFileChoice choice : {OverwriteAll, RenameAll, Skip}) {
        Job job;
        job.existing = choice;
        EXPECT_EQ(Read(JobToJson(job))->existing, choice);
    }
    for (int mode : {0, 1, 2}) {
        Job job;
        job.naming.fileNameMode = mode;
        EXPECT_EQ(Read(JobToJson(job))->naming.fileNameMode, mode);
    }
    for (KeepDates keep : {KeepDates::Off, KeepDates::Modified, KeepDates::Capture}) {
        Job job;
        job.keepDates = keep;
        EXPECT_EQ(Read(JobToJson(job))->keepDates, keep);
    }
    for (int anchor = 0; anchor < 9; ++anchor) {
        Job job;
        job.edits.LogoAnchor = anchor;
        EXPECT_EQ(Read(JobToJson(job))->edits.LogoAnchor, anchor);
    }
    for (const QString& word : SizeModeWords()) {
        Job job;
        job.size.mode = *SizeModeOfWord(word);
        EXPECT_EQ(Read(JobToJson(job))->size.mode, job.size.mode) << word.toStdString();
    }
    for (const QString& word : AnchorWords()) {
        Job job;
        job.size.anchor = *AnchorOfWord(word);
        EXPECT_EQ(Read(JobToJson(job))->size.anchor, job.size.anchor) << word.toStdString();
    }
    for (const QRgb color : {kTransparentPad, qRgb(0, 0, 0), qRgb(255, 128, 1)}) {
        Job job;
        job.size.padColor = color;
        EXPECT_EQ(Read(JobToJson(job))->size.padColor, color) << std::hex << color;
    }
}

// A job file written before the sizing modes reads as it did: the rules,
// with every mode's number at its default.
TEST(JobFileTest, AJobWithoutTheModesReadsAsBefore) {
    const auto job = Read(R"({"version": 1, "size": {"width": 800, "height": 600,
        "keep_proportions": true, "fixed_height": false, "original_size": false,
        "shrink_only": true}})");
    ASSERT_TRUE(job);
    Job expected;
    expected.size.width = 800;
    expected.size.height = 600;
    expected.size.keepProportions = true;
    expected.size.shrinkOnly = true;
    EXPECT_TRUE(*job == expected);
    EXPECT_EQ(job->size.mode, SizeMode::Rules);
    // One percent for both sides, or one each.
    EXPECT_EQ(Read(R"({"version": 1, "size": {"percent": 50}})")->size.percentY, 50.0);
    EXPECT_EQ(Read(R"({"version": 1, "size": {"percent": [50, 25.5]}})")->size.percentY, 25.5);
    EXPECT_EQ(Read(R"({"version": 1, "size": {"pad_color": "FF8000"}})")->size.padColor,
              qRgb(255, 128, 0));
}

TEST(JobFileTest, FieldsLeftOutKeepTheBase) {
    const Job base = EveryFieldSet();
    const auto job = JobFromJson(R"({"version": 1, "size": {"width": 100}})", base, nullptr);
    ASSERT_TRUE(job);
    Job expected = base;
    expected.size.width = 100;
    EXPECT_TRUE(*job == expected);
}

// A set's output names only what differs from the job's own output.
TEST(JobFileTest, ASetsOutputsStartFromTheJobsOwnOutput) {
    JobFileError error;
    const auto job = Read(R"({"version": 1,
        "size": {"width": 1920, "keep_proportions": true, "shrink_only": true},
        "output": {"format": "webp", "quality": 75, "max_bytes": 300000},
        "outputs": [{"size": {"width": 640}}, {"format": "jpg", "name": "{name}-big"}]})",
                          &error);
    ASSERT_TRUE(job) << error.Text("job").toStdString();
    ASSERT_EQ(job->outputs.size(), 2u);
    const SetOutput& small = job->outputs[0];
    EXPECT_EQ(small.size.width, 640);
    EXPECT_TRUE(small.size.keepProportions);
    EXPECT_TRUE(small.size.shrinkOnly);
    EXPECT_EQ(small.formatIndex, FormatNumberOfWord(QStringLiteral("webp")));
    EXPECT_EQ(small.encoder.jpegQuality, 75);
    EXPECT_EQ(small.encoder.maxBytes, 300000);
    EXPECT_EQ(small.name, QLatin1String(kDefaultSetName));
    EXPECT_EQ(job->outputs[1].size.width, 1920);
    EXPECT_EQ(job->outputs[1].formatIndex, FormatNumberOfWord(QStringLiteral("jpg")));
    EXPECT_EQ(job->outputs[1].name, QStringLiteral("{name}-big"));
    // The list replaces the base's, and an empty one ends the set.
    EXPECT_TRUE(
        JobFromJson(R"({"version": 1, "outputs": []})", EveryFieldSet(), nullptr)->outputs.empty());
    EXPECT_EQ(JobFromJson(R"({"version": 1})", EveryFieldSet(), nullptr)->outputs.size(), 2u);
}

// A file that names only a logo picture gets it placed as the converter
// places a new one, not invisible at the top left; over a job that has a
// logo, only the fields given change.
TEST(JobFileTest, ALogoNewToTheJobStartsVisible) {
    const auto job = Read(R"({"version": 1, "edits": {"logo": {"file": "brand.svg"}}})");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->edits.LogoFile, "brand.svg");
    EXPECT_EQ(job->edits.LogoOpacity, 100);
    EXPECT_EQ(job->edits.LogoWidth, 15);
    EXPECT_EQ(job->edits.LogoWidthUnit, 0);
    EXPECT_EQ(job->edits.LogoAnchor, 8);

    const Job base = EveryFieldSet();
    const auto changed =
        JobFromJson(R"({"version": 1, "edits": {"logo": {"file": "other.png"}}})", base, nullptr);
    ASSERT_TRUE(changed);
    Job expected = base;
    expected.edits.LogoFile = QStringLiteral("other.png");
    EXPECT_TRUE(*changed == expected);
}

TEST(JobFileTest, RefusalsNameTheFieldAndTheReason) {
    struct Case {
        const char* text;
        const char* field;
        const char* words; // a part of the message
    };
    const Case cases[] = {
        {"", "", "no JSON"},
        {"{\"version\": 1,", "", "no JSON"},
        {"[1, 2]", "", "no JSON object"},
        {"{}", "version", "missing"},
        {R"({"version": 2})", "version", "newer"},
        {R"({"version": "1"})", "version", "whole number"},
        {R"({"version": 1.5})", "version", "whole number"},
        {R"({"version": 1, "colour": 1})", "colour", "unknown field"},
        {R"({"version": 1, "size": {"widht": 1}})", "size.widht", "unknown field"},
        {R"({"version": 1, "size": 5})", "size", "object"},
        {R"({"version": 1, "size": {"width": "800"}})", "size.width", "whole number"},
        {R"({"version": 1, "size": {"width": 0}})", "size.width", "from 1 to 99999"},
        {R"({"version": 1, "size": {"height": 100000}})", "size.height", "from 1 to 99999"},
        {R"({"version": 1, "size": {"keep_proportions": 1}})", "size.keep_proportions",
         "true or false"},
        {R"({"version": 1, "size": {"mode": "stretch"}})", "size.mode", "one of rules|fit|"},
        {R"({"version": 1, "size": {"anchor": "middle"}})", "size.anchor", "one of centre|"},
        {R"({"version": 1, "size": {"anchor": 2}})", "size.anchor", "one of centre|"},
        {R"({"version": 1, "size": {"pad_color": "white"}})", "size.pad_color", "transparent"},
        {R"({"version": 1, "size": {"pad_color": " fffff"}})", "size.pad_color", "RRGGBB"},
        {R"({"version": 1, "size": {"percent": 0}})", "size.percent", "above 0"},
        {R"({"version": 1, "size": {"percent": [50]}})", "size.percent", "two of them"},
        {R"({"version": 1, "size": {"percent": [50, 10001]}})", "size.percent", "at most 10000"},
        {R"({"version": 1, "size": {"percent": "50"}})", "size.percent", "above 0"},
        {R"({"version": 1, "size": {"edge": 0}})", "size.edge", "from 1 to 99999"},
        {R"({"version": 1, "size": {"megapixels": -1}})", "size.megapixels", "above 0"},
        {R"({"version": 1, "size": {"megapixels": 100.5}})", "size.megapixels", "at most 100"},
        {R"({"version": 1, "size": {"mode": "fill", "width": 20000, "height": 20000}})", "size",
         "beyond the pixel limit"},
        {R"({"version": 1, "size": {"mode": "pad", "width": 10001, "height": 10000}})", "size",
         "beyond the pixel limit"},
        {R"({"version": 1, "source": {"first_frame": "yes"}})", "source.first_frame",
         "true or false"},
        {R"({"version": 1, "output": {"format": "jpg2000"}})", "output.format", "one of jpg|"},
        {R"({"version": 1, "output": {"quality": 101}})", "output.quality", "from 1 to 100"},
        {R"({"version": 1, "output": {"tiff_compression": 2}})", "output.tiff_compression",
         "one of lzw|"},
        {R"({"version": 1, "output": {"folder": 7}})", "output.folder", "text"},
        {R"({"version": 1, "output": {"existing": "ask"}})", "output.existing", "one of"},
        {R"({"version": 1, "naming": {"add": "middle"}})", "naming.add", "one of before"},
        {R"({"version": 1, "naming": {"template": 5}})", "naming.template", "text"},
        {R"({"version": 1, "naming": {"template": "{nmae}"}})", "naming.template",
         "unknown field {nmae}"},
        {R"({"version": 1, "naming": {"template": "../{name}"}})", "naming.template", "\"/\""},
        {R"({"version": 1, "output": {"keep_dates": "taken"}})", "output.keep_dates",
         "one of off|modified|capture"},
        {R"({"version": 1, "edits": {"rotate": 45}})", "edits.rotate", "multiple of 90"},
        {R"({"version": 1, "edits": {"filter": "emboss"}})", "edits.filter", "one of none"},
        {R"({"version": 1, "edits": {"watermark": {"color": "red"}}})", "edits.watermark.color",
         "RRGGBB"},
        {R"({"version": 1, "edits": {"watermark": {"position": [1]}}})", "edits.watermark.position",
         "two numbers"},
        {R"({"version": 1, "edits": {"watermark": {"transparency": 51}}})",
         "edits.watermark.transparency", "from 0 to 50"},
        {R"({"version": 1, "edits": {"logo": {"size": 5}}})", "edits.logo.size", "unknown field"},
        {R"({"version": 1, "edits": {"logo": {"file": 5}}})", "edits.logo.file", "text"},
        {R"({"version": 1, "edits": {"logo": {"opacity": 101}}})", "edits.logo.opacity",
         "from 0 to 100"},
        {R"({"version": 1, "edits": {"logo": {"width": 1001}}})", "edits.logo.width",
         "from 0 to 1000 (percent)"},
        {R"({"version": 1, "edits": {"logo": {"width": -1, "width_unit": "pixels"}}})",
         "edits.logo.width", "from 0 to 1000000"},
        {R"({"version": 1, "edits": {"logo": {"width_unit": "em"}}})", "edits.logo.width_unit",
         "one of percent|pixels"},
        {R"({"version": 1, "edits": {"logo": {"anchor": "middle"}}})", "edits.logo.anchor",
         "one of top-left|"},
        {R"({"version": 1, "edits": {"logo": {"offset": [1, "2"]}}})", "edits.logo.offset",
         "two numbers"},
        {R"({"version": 1, "edits": {"logo": {"reference": [-1, 5]}}})", "edits.logo.reference",
         "two numbers"},
        {R"({"version": 1, "threads": -1})", "threads", "from 0 to 1024"},
        {R"({"version": 1, "output": {"max_bytes": -1}})", "output.max_bytes", "from 0 to"},
        {R"({"version": 1, "output": {"keep_if_smaller": "yes"}})", "output.keep_if_smaller",
         "true or false"},
        {R"({"version": 1, "outputs": {}})", "outputs", "list"},
        {R"({"version": 1, "outputs": [7]})", "outputs[0]", "object"},
        {R"({"version": 1, "outputs": [{"widht": 1}]})", "outputs[0].widht", "unknown field"},
        {R"({"version": 1, "outputs": [{}, {"size": {"width": 0}}]})", "outputs[1].size.width",
         "from 1 to 99999"},
        {R"({"version": 1, "outputs": [{"format": "jpg2000"}]})", "outputs[0].format", "one of"},
        {R"({"version": 1, "outputs": [{"quality": 0}]})", "outputs[0].quality", "from 1 to 100"},
        {R"({"version": 1, "outputs": [{"name": "{date}"}]})", "outputs[0].name",
         "unknown field {date}"},
        {R"({"version": 1, "outputs": [{"name": "a/{name}"}]})", "outputs[0].name",
         "outside the output folder"},
        {R"({"version": 1, "outputs": [{"size": {"width": 640}}, {"size": {"width": 640}}]})",
         "outputs", "outputs[0] and outputs[1] would both be named photo-640w.jpg"},
        {R"({"version": 1, "output": {"format": "png"}, "outputs": [{"name": "{name}"}]})",
         "outputs", "the job's own output and outputs[0] would both be named photo.png"},
    };
    for (const Case& c : cases) {
        JobFileError error;
        EXPECT_FALSE(Read(c.text, &error)) << c.text;
        EXPECT_EQ(error.field, QLatin1String(c.field)) << c.text;
        EXPECT_TRUE(error.message.contains(QLatin1String(c.words)))
            << c.text << " -> " << error.message.toStdString();
    }
}

TEST(JobFileTest, FilesAreReadAndWrittenWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("web.json");
    QString error;
    ASSERT_TRUE(WriteJobFile(path, EveryFieldSet(), &error)) << error.toStdString();
    const auto back = ReadJobFile(path, Job{}, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(*back == EveryFieldSet());

    // A damaged file names itself and what is wrong; a missing one says so.
    QFile cut(dir.filePath("cut.json"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(JobToJson(Job{}).left(40));
    cut.close();
    EXPECT_FALSE(ReadJobFile(cut.fileName(), Job{}, &error));
    EXPECT_TRUE(error.startsWith(cut.fileName() + ": no JSON")) << error.toStdString();
    EXPECT_FALSE(ReadJobFile(dir.filePath("none.json"), Job{}, &error));
    EXPECT_TRUE(error.startsWith(dir.filePath("none.json"))) << error.toStdString();
    // Nothing is written into a folder that is not there.
    EXPECT_FALSE(WriteJobFile(dir.filePath("no/such.json"), Job{}, &error));
}

TEST(JobFileTest, ColoursKeepRedInTheLowestByte) {
    EXPECT_EQ(ParseRgb(QStringLiteral("ff8000")), 0x0080ff);
    EXPECT_EQ(RgbText(0x0080ff), QStringLiteral("ff8000"));
    EXPECT_FALSE(ParseRgb(QStringLiteral("ff80")));
    EXPECT_FALSE(ParseRgb(QStringLiteral("gg8000")));
}

} // namespace
