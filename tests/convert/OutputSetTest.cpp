// Output sets and byte limits: several outputs from one decode, each the
// same as when made alone; names inside a set; a size in bytes met, missed
// and searched exactly; the source kept where it is smaller.

#include "convert/OutputSet.h"
#include "TestEnv.h"
#include "convert/BatchRun.h"
#include "convert/ConvertTexts.h"
#include "imaging/EncodeQuality.h"
#include "imaging/Formats.h"
#include "job/JobWords.h"
#include "lang/Language.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace pixolt;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

int Format(const char* word) {
    return FormatNumberOfWord(QString::fromLatin1(word));
}

// A picture with detail everywhere, so that every resampling and every
// quality shows in its pixels and bytes.
QImage Detailed(int w, int h, quint32 seed = 7) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int base = (x * 255 / w + y * 127 / h) & 0xff;
            img.setPixel(x, y,
                         qRgb(base, (base + int(rng.bounded(64))) & 0xff, int(rng.bounded(256))));
        }
    return img;
}

void Save(const QImage& picture, const QString& path, int format, int quality = 90) {
    EncoderSettings settings;
    settings.jpegQuality = quality;
    ASSERT_FALSE(SaveOutput(picture, format, path, settings, picture.size()).failed())
        << path.toStdString();
}

SetOutput Output(SizeRules size, const char* format, int quality = 80,
                 const char* name = kDefaultSetName) {
    SetOutput o;
    o.size = size;
    o.formatIndex = Format(format);
    o.encoder.jpegQuality = quality;
    o.name = QString::fromLatin1(name);
    return o;
}

SizeRules Wide(int width) {
    return WidthWide(SizeRules{}, width);
}

SizeRules Stretched(int width, int height) {
    SizeRules s;
    s.width = width;
    s.height = height;
    return s;
}

// The job that makes output `k` of `set` alone, as its own first output.
RowJob Alone(const RowJob& set, size_t k) {
    RowJob one = set;
    one.job.also.clear();
    if (k > 0) {
        one.job.size = set.job.also[k - 1].size;
        one.job.formatIndex = set.job.also[k - 1].formatIndex;
    }
    return one;
}

struct RunRecord {
    std::vector<std::pair<int, OutputReport>> outputs;
    QStringList rowFailed;
};

void RunSet(BatchRun::Sources sources, RunRecord& record) {
    BatchRun run(std::move(sources));
    QObject::connect(&run, &BatchRun::OutputDone,
                     [&](int row, const OutputReport& r) { record.outputs.emplace_back(row, r); });
    QObject::connect(&run, &BatchRun::RowFailed,
                     [&](int, const QString& src, const ConvertFailure& why) {
                         record.rowFailed << FailureText(why, src, kEnglish);
                     });
    QEventLoop loop;
    QObject::connect(&run, &BatchRun::Finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, [&] {
        ADD_FAILURE() << "the run did not finish";
        loop.quit();
    });
    run.Start();
    if (!run.IsFinished()) loop.exec();
}

BatchRun::Sources SourcesFor(std::vector<RowJob> rows, const EncoderSettings& first = {}) {
    BatchRun::Sources s;
    s.rowCount = int(rows.size());
    s.rowJob = [rows](int row) { return rows[size_t(row)]; };
    s.encoderSettings = [first] { return first; };
    s.threads = 4;
    return s;
}

} // namespace

TEST(NameTemplateTest, FieldsExpandAndTheExtensionFollows) {
    const NameTemplate::Values values{QStringLiteral("photo"), QSize(640, 427),
                                      QStringLiteral(".webp")};
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"{name}-{width}w", "photo-640w.webp"},
        {"{name}-{width}x{height}.{ext}", "photo-640x427.webp"},
        {"{ext}-{name}", "webp-photo"},
        {"thumb", "thumb.webp"},
        {"{{{name}}}", "{photo}.webp"},
        {"{height}", "427.webp"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto t = NameTemplate::Parse(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(t) << c.text << ": " << error.toStdString();
        EXPECT_EQ(t->Expand(values), QString::fromUtf8(c.name)) << c.text;
    }
    // A source without an extension, in its own format: nothing is added.
    const auto t = NameTemplate::Parse(QStringLiteral("{name}-{width}w"), nullptr);
    EXPECT_EQ(t->Expand({QStringLiteral("README"), QSize(10, 5), QString()}), "README-10w");
}

TEST(NameTemplateTest, RefusedTemplatesSayWhy) {
    const struct {
        const char* text;
        const char* words;
    } cases[] = {
        {"", "empty"},
        {"{name}-{date}", "unknown field {date}"},
        {"{name", "not closed"},
        {"name}", "without its"},
        {"sub/{name}", "outside the output folder"},
        {"{width:05}", "takes no format"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(NameTemplate::Parse(QString::fromUtf8(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QLatin1String(c.words)))
            << c.text << " -> " << error.toStdString();
    }
}

TEST(OutputSetTest, ClashesFoundBeforeTheRun) {
    SizeRules job = Wide(1280);
    NamingOptions naming;
    const struct {
        const char* what;
        std::vector<SetOutput> outputs;
        int format;
        int first, second; // -1: no clash
        const char* name;
    } cases[] = {
        {"two alike",
         {Output(Wide(640), "webp"), Output(Wide(640), "webp")},
         0,
         1,
         2,
         "photo-640w.webp"},
        {"other formats", {Output(Wide(640), "webp"), Output(Wide(640), "jpg")}, 0, -1, -1, ""},
        {"other widths", {Output(Wide(640), "webp"), Output(Wide(320), "webp")}, 0, -1, -1, ""},
        {"one width, two heights under {width}",
         {Output(Stretched(640, 480), "jpg"), Output(Stretched(640, 200), "jpg")},
         0,
         1,
         2,
         "photo-640w.jpg"},
        {"the job's own name",
         {Output(Wide(640), "jpg", 80, "{name}")},
         Format("jpg"),
         0,
         1,
         "photo.jpg"},
        {"the job's own name, another format",
         {Output(Wide(640), "png", 80, "{name}")},
         Format("jpg"),
         -1,
         -1,
         ""},
        {"no size in the name",
         {Output(Wide(640), "jpg", 80, "t"), Output(Wide(9), "jpg", 80, "t")},
         0,
         1,
         2,
         "t.jpg"},
    };
    for (const auto& c : cases) {
        const auto clash = FindSetClash(job, c.format, naming, 0, c.outputs);
        EXPECT_EQ(clash.has_value(), c.first >= 0) << c.what;
        if (!clash || c.first < 0) continue;
        EXPECT_EQ(clash->first, c.first) << c.what;
        EXPECT_EQ(clash->second, c.second) << c.what;
        EXPECT_EQ(clash->name, QString::fromLatin1(c.name)) << c.what;
    }
    // Sizes that only a small source brings together are left to the run.
    SizeRules small = Wide(800);
    small.shrinkOnly = true;
    SizeRules smaller = Wide(600);
    smaller.shrinkOnly = true;
    EXPECT_FALSE(FindSetClash(job, 0, naming, 0, {Output(small, "jpg"), Output(smaller, "jpg")}));
    // A quarter turn makes {width} the picture's height.
    EXPECT_TRUE(
        FindSetClash(job, 0, naming, 90,
                     {Output(Stretched(640, 300), "jpg"), Output(Stretched(200, 300), "jpg")}));
}

TEST(OutputSetTest, TheDecodeServesTheLargestOutputOnEachSide) {
    EXPECT_EQ(SetDecodeTarget({{1920, 1200}, {320, 200}, {1000, 1500}, {}}), QSize(1920, 1500));
    EXPECT_EQ(SetDecodeTarget({{}, {}}), QSize());
}

// Made from one decode, every output has the pixels it has when made alone,
// where the decode is the same (PNG; a JPEG every output of which needs it
// whole).
TEST(OutputSetTest, ASetsOutputsAreTheOutputsMadeOneByOne) {
    const QString dir = test::MakeTempDir();
    const QString png = dir + "/source.png";
    const QString jpeg = dir + "/source.jpg";
    const QImage picture = Detailed(160, 120);
    Save(picture, png, Format("png"));
    Save(picture, jpeg, Format("jpg"));
    for (const QString& path : {png, jpeg}) {
        RowJob job;
        job.path = path;
        job.job.size = Wide(120);
        job.job.formatIndex = Format("png");
        job.job.also = {Output(Wide(100), "png"), Output(Stretched(80, 80), "png"),
                        Output(Wide(120), "webp"), Output(Wide(90), "jpg")};
        job.settings.Filter = 4; // the filter runs on each size's own picture
        for (qint32 angle : {0, 90}) {
            job.settings.Angle = angle;
            const RenderedRow set = RenderRow(job);
            ASSERT_FALSE(set.failure.failed())
                << FailureText(set.failure, path, kEnglish).toStdString();
            ASSERT_EQ(set.also.size(), job.job.also.size());
            for (size_t k = 0; k <= job.job.also.size(); ++k) {
                const RenderedRow one = RenderRow(Alone(job, k));
                const RenderedOutput& made = k == 0 ? set : set.also[k - 1];
                ASSERT_FALSE(one.failure.failed());
                EXPECT_EQ(made.formatIndex, one.formatIndex);
                EXPECT_EQ(made.frame.size(), one.frame.size());
                EXPECT_TRUE(made.frame == one.frame)
                    << path.toStdString() << " output " << k << " angle " << angle;
            }
        }
    }
}

TEST(OutputSetTest, ARunWritesEachOutputAsItsOwnRunWould) {
    const QString in = test::MakeTempDir();
    const QString setDir = test::MakeTempDir();
    const QString oneDir = test::MakeTempDir();
    Save(Detailed(160, 120, 1), in + "/a.png", Format("png"));
    Save(Detailed(120, 160, 2), in + "/b.png", Format("png"));
    RowJob job;
    job.job.size = Wide(150);
    job.job.formatIndex = Format("jpg");
    job.job.also = {Output(Wide(100), "webp", 60), Output(Wide(64), "jpg", 50),
                    Output(Wide(64), "png")};
    std::vector<RowJob> rows;
    for (const char* name : {"a.png", "b.png"}) {
        job.path = in + "/" + name;
        job.job.folder = setDir;
        rows.push_back(job);
    }
    RunRecord record;
    RunSet(SourcesFor(rows), record);
    ASSERT_EQ(record.outputs.size(), 8u);
    // In order: the rows, and in each row the set's order.
    const QStringList names = {"a.jpg", "a-100w.webp", "a-64w.jpg", "a-64w.png",
                               "b.jpg", "b-100w.webp", "b-64w.jpg", "b-64w.png"};
    for (size_t i = 0; i < record.outputs.size(); ++i) {
        const auto& [row, report] = record.outputs[i];
        EXPECT_EQ(row, int(i / 4));
        EXPECT_EQ(report.output, int(i % 4));
        EXPECT_EQ(report.status, OutputReport::Status::Written);
        EXPECT_EQ(QFileInfo(report.path).fileName(), names[int(i)]);
    }
    // Each file is the one its own run writes, byte for byte.
    for (const RowJob& r : rows)
        for (size_t k = 0; k <= job.job.also.size(); ++k) {
            RowJob one = Alone(r, k);
            one.job.folder = oneDir;
            EncoderSettings settings;
            if (k > 0) settings = job.job.also[k - 1].encoder;
            const QString setName =
                k == 0 ? BuildOutputName(r.path, setDir, r.job.formatIndex, r.job.naming)
                       : SetOutputName(r.path, setDir, r.job.naming, r.job.also[k - 1],
                                       RenderRow(one).frame.size());
            const QString oneName = oneDir + "/" + QFileInfo(setName).fileName();
            ASSERT_FALSE(ConvertImage(one, oneName, settings).failed());
            EXPECT_EQ(test::Contents(setName), test::Contents(oneName)) << setName.toStdString();
        }
}

TEST(OutputSetTest, ASourceFailsAllItsOutputsWithOneReason) {
    const QString out = test::MakeTempDir();
    RowJob job;
    job.path = out + "/missing.png";
    job.job.folder = out;
    job.job.also = {Output(Wide(100), "webp"), Output(Wide(50), "png")};
    RunRecord record;
    BatchRun::Sources sources = SourcesFor({job});
    RunSet(sources, record);
    ASSERT_EQ(record.rowFailed.size(), 1);
    ASSERT_EQ(record.outputs.size(), 3u);
    for (const auto& [row, report] : record.outputs) {
        EXPECT_EQ(report.status, OutputReport::Status::Failed);
        EXPECT_TRUE(report.rowFailure);
        EXPECT_EQ(FailureText(report.failure, job.path, kEnglish), record.rowFailed.front());
    }
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST(OutputSetTest, AnOutputThatCannotBeWrittenLeavesTheOthersBe) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    Save(Detailed(160, 120), in + "/a.png", Format("png"));
    // A folder where the second output goes, and the third already there.
    ASSERT_TRUE(QDir(out).mkdir("a-100w.webp"));
    test::WriteBytes(out + "/a-50w.png", "there before");
    RowJob job;
    job.path = in + "/a.png";
    job.job.folder = out;
    job.job.formatIndex = Format("jpg");
    job.job.also = {Output(Wide(100), "webp"), Output(Wide(50), "png"), Output(Wide(40), "jpg")};
    RunRecord record;
    BatchRun::Sources sources = SourcesFor({job});
    FixedAnswer overwrite(OverwriteAll);
    sources.asker = &overwrite;
    RunSet(sources, record);
    ASSERT_EQ(record.outputs.size(), 4u);
    using S = OutputReport::Status;
    const S expected[] = {S::Written, S::Failed, S::Written, S::Written};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(record.outputs[k].second.status, expected[k]) << k;
    EXPECT_EQ(record.outputs[1].second.failure.systemError, EISDIR);
    EXPECT_FALSE(record.outputs[1].second.rowFailure);
    EXPECT_TRUE(record.rowFailed.isEmpty()); // the first output was written
    EXPECT_TRUE(QFileInfo(out + "/a-100w.webp").isDir());
    EXPECT_EQ(QImage(out + "/a-50w.png").size(), QSize(50, 37));
    EXPECT_TRUE(QFileInfo::exists(out + "/a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(out + "/a-40w.jpg"));
}

// Two sizes both kept at a small source's own: the first takes the name, the
// second is not written over it.
TEST(OutputSetTest, ASmallSourceThatTwoSizesKeepIsWrittenOnce) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    Save(Detailed(60, 40), in + "/small.png", Format("png"));
    SizeRules big = Wide(800), bigger = Wide(1000);
    big.shrinkOnly = bigger.shrinkOnly = true;
    RowJob job;
    job.path = in + "/small.png";
    job.job.folder = out;
    job.job.size = big;
    job.job.formatIndex = Format("png");
    job.job.also = {Output(big, "jpg", 90), Output(bigger, "jpg", 40)};
    RunRecord record;
    RunSet(SourcesFor({job}), record);
    ASSERT_EQ(record.outputs.size(), 3u);
    EXPECT_EQ(record.outputs[1].second.status, OutputReport::Status::Written);
    EXPECT_EQ(record.outputs[2].second.status, OutputReport::Status::Failed);
    EXPECT_EQ(QFileInfo(record.outputs[2].second.path).fileName(), "small-60w.jpg");
    EXPECT_TRUE(FailureText(record.outputs[2].second.failure, job.path, kEnglish)
                    .contains("another output of the same source has this name"));
    // The file is the first output of that name's (quality 90, not 40).
    RowJob first = Alone(job, 1);
    first.job.folder = in;
    EncoderSettings q90;
    q90.jpegQuality = 90;
    ASSERT_FALSE(ConvertImage(first, in + "/expected.jpg", q90).failed());
    EXPECT_EQ(test::Contents(out + "/small-60w.jpg"), test::Contents(in + "/expected.jpg"));
}

// A rerun that only skips finds a set's outputs by the sizes the header gives.
TEST(OutputSetTest, ARerunSkipsASetWhoseOutputsAreAllThere) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    Save(Detailed(160, 120), in + "/a.png", Format("png"));
    RowJob job;
    job.path = in + "/a.png";
    job.job.folder = out;
    job.job.also = {Output(Wide(100), "webp"), Output(Wide(50), "png")};
    int rendered = 0;
    BatchRun::Sources sources = SourcesFor({job});
    sources.skipExistingUnrendered = true;
    sources.render = [&rendered](const RowJob& j) {
        ++rendered;
        return RenderRow(j);
    };
    RunRecord first;
    RunSet(sources, first);
    EXPECT_EQ(rendered, 1);
    RunRecord again;
    RunSet(sources, again);
    EXPECT_EQ(rendered, 1);
    ASSERT_EQ(again.outputs.size(), 3u);
    for (const auto& [row, report] : again.outputs)
        EXPECT_EQ(report.status, OutputReport::Status::Skipped);
    // One output gone: the row is made again, and only that output written.
    ASSERT_TRUE(QFile::remove(out + "/a-50w.png"));
    RunRecord third;
    RunSet(sources, third);
    EXPECT_EQ(rendered, 2);
    ASSERT_EQ(third.outputs.size(), 3u);
    EXPECT_EQ(third.outputs[2].second.status, OutputReport::Status::Written);
    EXPECT_EQ(third.outputs[0].second.status, OutputReport::Status::Skipped);
}

// The search against sizes known in advance: any rising curve, any limit,
// gives the highest quality that fits, or the lowest when none does.
TEST(QualitySearchTest, FindsTheHighestQualityThatFits) {
    const std::map<const char*, std::function<qint64(int)>> curves = {
        {"steep", [](int q) { return qint64(1000 * std::exp(0.05 * q)); }},
        {"flat then steep",
         [](int q) { return qint64(q < 70 ? 5000 + q : 5000 + 400 * (q - 69)); }},
        {"steps", [](int q) { return qint64(1000 + 100 * (q / 10)); }},
        {"linear", [](int q) { return qint64(100 * q); }},
    };
    for (const char* format : {"jpeg", "webp", "avif"})
        for (const auto& [name, size] : curves)
            for (qint64 limit : {qint64(50), qint64(1500), qint64(5050), qint64(6000), qint64(8000),
                                 qint64(1000000)}) {
                const QualityScale scale = QualityScaleOf(format, 85);
                int encodes = 0;
                const QualityFit fit = FitQuality(limit, scale, [&](int q, QString*) {
                    ++encodes;
                    return QByteArray(int(size(q)), 'x');
                });
                int best = -1;
                for (int q : scale.qualities)
                    if (size(q) <= limit) best = q;
                SCOPED_TRACE(std::string(format) + " " + name + " " + std::to_string(limit));
                EXPECT_EQ(fit.encodes, encodes);
                EXPECT_EQ(fit.fits, best >= 0);
                EXPECT_EQ(fit.quality, best >= 0 ? best : scale.qualities.front());
                EXPECT_EQ(fit.bytes.size(), size(fit.quality));
                // Never much worse than halving the range.
                EXPECT_LE(encodes, 14);
            }
}

TEST(QualitySearchTest, AvifEndsOnlyAtTheHighestQualityOfAQuantizer) {
    const QualityScale scale = QualityScaleOf("avif", 80);
    EXPECT_EQ(scale.qualities.back(), 80);
    // 63 quantizers over 100 qualities: fewer places to end at.
    EXPECT_LT(scale.qualities.size(), 55u);
    EXPECT_EQ(QualityScaleOf("jpeg", 80).qualities.size(), 80u);
}

TEST(ByteLimitTest, TheLimitIsMetWithTheHighestQualityOrReportedMissed) {
    const QImage frame = Detailed(96, 64).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const char* word : {"jpg", "webp", "avif"}) {
        SCOPED_TRACE(word);
        const int format = Format(word);
        EncoderSettings asked;
        asked.jpegQuality = 85;
        const auto bytesAt = [&](int q) {
            EncoderSettings s = asked;
            s.jpegQuality = q;
            return EncodeOutput(frame, format, s, frame.size(), nullptr).size();
        };
        const qint64 full = bytesAt(85);
        // Met at the asked quality: one encode, the same bytes as without a limit.
        EncoderSettings roomy = asked;
        roomy.maxBytes = full;
        EncodeOutcome outcome;
        EXPECT_EQ(EncodeOutput(frame, format, roomy, frame.size(), nullptr, {}, &outcome).size(),
                  full);
        EXPECT_EQ(outcome.encodes, 1);
        EXPECT_EQ(outcome.quality, 85);
        EXPECT_FALSE(outcome.limitMissed);
        // Met lower: the highest quality that fits, asked one by one.
        EncoderSettings held = asked;
        held.maxBytes = full * 2 / 3;
        const QByteArray fitted =
            EncodeOutput(frame, format, held, frame.size(), nullptr, {}, &outcome);
        EXPECT_LE(fitted.size(), held.maxBytes);
        EXPECT_FALSE(outcome.limitMissed);
        int best = 0;
        for (int q = 85; q >= 1 && !best; --q)
            if (bytesAt(q) <= held.maxBytes) best = q;
        EXPECT_EQ(outcome.quality, best);
        EXPECT_GT(outcome.encodes, 1);
        // Missed: written all the same at the lowest quality, and said so.
        EncoderSettings tiny = asked;
        tiny.maxBytes = 100;
        const QByteArray lowest =
            EncodeOutput(frame, format, tiny, frame.size(), nullptr, {}, &outcome);
        EXPECT_EQ(lowest.size(), bytesAt(kLowestSearchQuality));
        EXPECT_TRUE(outcome.limitMissed);
        // AVIF's lowest qualities share a quantizer: the highest of them is told.
        EXPECT_EQ(outcome.quality,
                  QualityScaleOf(FindOutput(format)->format->name, 85).qualities.front());
    }
    // A format without a quality is written as it comes, and reported over.
    EncoderSettings png;
    png.maxBytes = 100;
    EncodeOutcome outcome;
    EXPECT_FALSE(
        EncodeOutput(frame, Format("png"), png, frame.size(), nullptr, {}, &outcome).isEmpty());
    EXPECT_TRUE(outcome.limitMissed);
    EXPECT_EQ(outcome.quality, 0);
    EXPECT_EQ(LimitMissedText(612, 100, 0, kEnglish), "612 bytes, over the limit of 100 bytes");
    EXPECT_EQ(LimitMissedText(612, 100, 1, kEnglish),
              "612 bytes, over the limit of 100 bytes even at quality 1");
}

TEST(ByteLimitTest, TheSourceStaysWhereItIsSmallerAndNothingChangesIt) {
    const QString dir = test::MakeTempDir();
    const QString source = dir + "/photo.jpg";
    const QImage picture = Detailed(80, 60);
    Save(picture, source, Format("jpg"), 30);
    const QByteArray own = test::Contents(source);
    EncoderSettings keep;
    keep.jpegQuality = 95;
    keep.keepIfSmaller = true;
    const struct {
        const char* what;
        int format;
        SizeRules size;
        qint32 angle;
        bool strip;
        bool kept;
    } cases[] = {
        {"same format and size", Format("jpg"), Stretched(80, 60), 0, false, true},
        {"another size", Format("jpg"), Stretched(40, 30), 0, false, false},
        {"another format", Format("webp"), Stretched(80, 60), 0, false, false},
        {"turned", Format("jpg"), Stretched(80, 60), 180, false, false},
        {"photo information stripped", Format("jpg"), Stretched(80, 60), 0, true, false},
    };
    for (const auto& c : cases) {
        RowJob job;
        job.path = source;
        job.job.size = c.size;
        job.job.formatIndex = c.format;
        job.job.stripInfo = c.strip;
        job.settings.Angle = c.angle;
        RenderedRow row = RenderRow(job);
        ASSERT_FALSE(row.failure.failed()) << c.what;
        EncodeRendered(row, keep, row.info);
        EXPECT_EQ(row.outcome.keptSource, c.kept) << c.what;
        EXPECT_EQ(row.encoded == own, c.kept) << c.what;
    }
    // Larger than the output: the output is written.
    const QString big = dir + "/big.jpg";
    Save(picture, big, Format("jpg"), 100);
    RowJob job;
    job.path = big;
    job.job.size = Stretched(80, 60);
    EncoderSettings low = keep;
    low.jpegQuality = 20;
    RenderedRow row = RenderRow(job);
    EncodeRendered(row, low, row.info);
    EXPECT_FALSE(row.outcome.keptSource);
    EXPECT_LT(row.encoded.size(), test::Contents(big).size());
}
