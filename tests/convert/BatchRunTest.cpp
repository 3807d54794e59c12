#include "convert/BatchRun.h"
#include "TestEnv.h"
#include "convert/ConvertTexts.h"
#include "lang/Language.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

using namespace pixolt;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Answers the existing-file questions from a script; an empty answer is the
// dialog's close box. Answers come back later from the event loop, as the
// window's dialog does, or at once.
class ScriptedAsker : public ExistingFileAsker {
public:
    ScriptedAsker(std::deque<std::optional<ExistingFileChoice>> answers, bool later)
        : answers_(std::move(answers)), later_(later) {}
    void Ask(const QString& path, ExistingFileMemory& memory,
             std::function<void()> answered) override {
        asked.push_back(QFileInfo(path).fileName());
        std::optional<ExistingFileChoice> a;
        if (!answers_.empty()) {
            a = answers_.front();
            answers_.pop_front();
        }
        auto give = [a, &memory, answered]() {
            if (a) memory.Choose(*a);
            answered();
        };
        if (later_)
            QTimer::singleShot(0, give);
        else
            give();
    }
    QStringList asked;

private:
    std::deque<std::optional<ExistingFileChoice>> answers_;
    bool later_;
};

// A stand-in for the engine: a small frame of one colour per row.
RenderedRow FakeRender(const RowJob& job) {
    RenderedRow r;
    r.formatIndex = job.job.formatIndex;
    r.frame = QImage(4, 3, QImage::Format_ARGB32_Premultiplied);
    r.frame.fill(QColor::fromHsv((job.path.size() * 37) % 360, 200, 200));
    r.iconSize = QSize(4, 3);
    return r;
}

struct Recorder {
    QList<int> started;
    QList<int> doneCounts;
    QStringList written;
    QStringList skipped;
    QStringList failed;
    bool stoppedAtSkipAll = false;
    int stopTotal = 0;
};

// Runs a batch to its end in this thread's event loop.
void RunToEnd(BatchRun& run, Recorder& rec) {
    QObject::connect(&run, &BatchRun::RowStarted, [&](int row) { rec.started << row; });
    QObject::connect(&run, &BatchRun::RowDone,
                     [&](int, int done, int total) { rec.doneCounts << done * 1000 + total; });
    QObject::connect(&run, &BatchRun::RowWritten,
                     [&](int, const QString& p) { rec.written << QFileInfo(p).fileName(); });
    QObject::connect(&run, &BatchRun::RowSkipped,
                     [&](int, const QString& p) { rec.skipped << QFileInfo(p).fileName(); });
    QObject::connect(
        &run, &BatchRun::RowFailed, [&](int, const QString& src, const ConvertFailure& why) {
            rec.failed << QFileInfo(src).fileName() + ": " + FailureText(why, src, kEnglish);
        });
    QObject::connect(&run, &BatchRun::StoppedAtSkipAll, [&](int total) {
        rec.stoppedAtSkipAll = true;
        rec.stopTotal = total;
    });
    QEventLoop loop;
    QObject::connect(&run, &BatchRun::Finished, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        ADD_FAILURE() << "the run did not finish";
        loop.quit();
    });
    guard.start(60000);
    run.Start();
    if (!run.IsFinished()) loop.exec();
}

QByteArray Marker(const QString& name) {
    return "old " + name.toUtf8();
}

void WriteMarker(const QString& dir, const QString& name) {
    QFile f(dir + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Marker(name));
}

using test::Contents;

} // namespace

TEST(BatchRunTest, RowsComeOutInOrderWithABoundedWindow) {
    const QString out = test::MakeTempDir();
    constexpr int kRows = 40;
    constexpr int kAhead = 3;
    std::atomic<int> consumed{0};
    int worstLead = 0;
    BatchRun::Sources s;
    s.rowCount = kRows;
    s.threads = 4;
    s.framesAhead = kAhead;
    s.rowJob = [&](int row) {
        worstLead = std::max(worstLead, row - consumed.load());
        RowJob j;
        j.path = QStringLiteral("/in/r%1.png").arg(row, 2, 10, QChar('0'));
        j.job.folder = out;
        j.job.formatIndex = 4;
        return j;
    };
    s.render = [](const RowJob& job) {
        // Later rows often finish first.
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        return FakeRender(job);
    };
    BatchRun run(s);
    QObject::connect(&run, &BatchRun::RowDone, [&](int, int done, int) { consumed = done; });
    Recorder rec;
    RunToEnd(run, rec);

    QList<int> expectedOrder;
    QList<int> expectedDone;
    for (int i = 0; i < kRows; ++i) {
        expectedOrder << i;
        expectedDone << (i + 1) * 1000 + kRows;
    }
    EXPECT_EQ(rec.started, expectedOrder);
    EXPECT_EQ(rec.doneCounts, expectedDone);
    EXPECT_EQ(run.Written(), kRows);
    EXPECT_LE(run.PeakFramesAhead(), kAhead);
    EXPECT_LT(worstLead, kAhead); // a row's job is read only when its rendering starts
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), kRows);
}

namespace {

// The order in which one thread renders rows whose sources hold `bytes`
// bytes each, the window `framesAhead` rows (0: the run's own choice); every
// row is written. The first row starts on the idle thread at once; it waits
// until the run has handed out its window (the event loop runs after that),
// so that the others are taken from the queue.
QStringList RenderOrder(const std::vector<int>& bytes, int framesAhead) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    const int rows = int(bytes.size());
    for (int i = 0; i < rows; ++i) {
        QFile f(in + QStringLiteral("/r%1.png").arg(i));
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(QByteArray(bytes[size_t(i)], 'x'));
    }
    BatchRun::Sources s;
    s.rowCount = rows;
    s.threads = 1;
    s.framesAhead = framesAhead;
    s.rowJob = [&](int row) {
        RowJob j;
        j.path = in + QStringLiteral("/r%1.png").arg(row);
        j.job.folder = out;
        j.job.formatIndex = 4;
        return j;
    };
    std::atomic<bool> handedOut{false};
    QTimer::singleShot(0, [&] { handedOut = true; });
    QStringList rendered;
    s.render = [&](const RowJob& job) {
        while (!handedOut)
            QThread::msleep(1);
        rendered << QFileInfo(job.path).baseName();
        return FakeRender(job);
    };
    BatchRun run(s);
    Recorder rec;
    RunToEnd(run, rec);
    QList<int> inOrder;
    for (int i = 0; i < rows; ++i)
        inOrder << i;
    EXPECT_EQ(rec.started, inOrder) << "rows are written in list order";
    EXPECT_EQ(run.Written(), rows);
    return rendered;
}

} // namespace

// The rendering threads take the largest files of the window first, so that
// a large picture does not end a batch alone; the rows are written in order.
TEST(BatchRunTest, TheLargestFilesOfTheWindowRenderFirst) {
    EXPECT_EQ(RenderOrder({10, 50, 20, 40, 30}, 5), QStringList({"r0", "r1", "r3", "r4", "r2"}));
}

// A short batch is handed out whole, so that its largest file starts first
// wherever it stands in the list; a longer one only as far as its window.
TEST(BatchRunTest, AShortBatchIsHandedOutWhole) {
    struct Case {
        int rows;
        bool largestSecond; // the last row, the largest, renders right after the first
    } cases[] = {{10, true}, {kWholeBatchRows, true}, {kWholeBatchRows + 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<int> bytes;
        for (int i = 0; i < c.rows; ++i)
            bytes.push_back(i == c.rows - 1 ? 500 : 10 + i % 7);
        const QStringList rendered = RenderOrder(bytes, 0);
        ASSERT_EQ(rendered.size(), c.rows);
        EXPECT_EQ(rendered.at(1) == QStringLiteral("r%1").arg(c.rows - 1), c.largestSecond);
    }
}

TEST(BatchRunTest, StopEndsAfterTheRowBeingWritten) {
    constexpr int kRows = 8;
    struct Case {
        const char* what;
        bool atStart;    // stop when the row's output is dealt with, else once written
        int row;         // at this row
        int existingRow; // a row whose output exists already (-1: none)
        int written;     // then written
        int done;        // rows dealt with
        bool stopped;    // the run counts as stopped
    };
    const Case cases[] = {
        {"after a write", false, 2, -1, 3, 3, true},
        {"while a row is being written", true, 2, -1, 3, 3, true},
        {"at the first row", true, 0, -1, 1, 1, true},
        {"after the last row: nothing was left", false, kRows - 1, -1, kRows, kRows, false},
        {"during the existing-file question: that row is not written", true, 3, 3, 3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = test::MakeTempDir();
        if (c.existingRow >= 0) WriteMarker(out, QStringLiteral("r%1.png").arg(c.existingRow));
        std::atomic<int> renders{0};
        BatchRun::Sources s;
        s.rowCount = kRows;
        s.threads = 2;
        s.framesAhead = 3;
        s.rowJob = [&](int row) {
            RowJob j;
            j.path = QStringLiteral("/in/r%1.png").arg(row);
            j.job.folder = out;
            j.job.formatIndex = 4;
            return j;
        };
        s.render = [&](const RowJob& job) {
            ++renders;
            return FakeRender(job);
        };
        ScriptedAsker asker({ExistingFileChoice::Overwrite}, true);
        s.asker = &asker;
        BatchRun run(s);
        int finished = 0;
        QObject::connect(&run, &BatchRun::Finished, [&] { ++finished; });
        auto stopAt = [&](int row) {
            if (row == c.row) run.Stop();
        };
        if (c.atStart)
            QObject::connect(&run, &BatchRun::RowStarted, stopAt);
        else
            QObject::connect(&run, &BatchRun::RowDone, stopAt);
        Recorder rec;
        RunToEnd(run, rec);
        QCoreApplication::processEvents();

        EXPECT_EQ(finished, 1);
        EXPECT_EQ(run.StoppedByRequest(), c.stopped);
        EXPECT_EQ(run.Written(), c.written);
        EXPECT_EQ(run.RowsDone(), c.done);
        EXPECT_EQ(rec.doneCounts.size(), c.done);
        EXPECT_TRUE(rec.failed.isEmpty()) << rec.failed.join("; ").toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(),
                  c.written + (c.existingRow >= c.written ? 1 : 0));
        if (c.existingRow >= 0) {
            EXPECT_EQ(Contents(out + QStringLiteral("/r%1.png").arg(c.existingRow)),
                      Marker(QStringLiteral("r%1.png").arg(c.existingRow)));
        }
        // Nothing further is rendered once stopped: at most the rows that
        // were ahead then.
        EXPECT_LE(renders.load(), c.done + 3);
    }
}

namespace {
struct ExistingCase {
    const char* what;
    QStringList sources;  // file names; output format JPG
    QStringList existing; // outputs there before the run
    std::deque<std::optional<ExistingFileChoice>> answers;
    QString replaceName; // replaces every name when not empty
    QStringList asked;
    QStringList written;   // outputs written by the run
    QStringList untouched; // existing outputs that keep their content
    bool skipAllStop = false;
    int rowsStarted = -1; // -1: every row
};
} // namespace

TEST(BatchRunTest, ExistingFileAnswers) {
    using A = std::optional<ExistingFileChoice>;
    const ExistingCase cases[] = {
        {"rename all renames every further file without a question",
         {"a.png", "b.png", "c.png", "d.png"},
         {},
         {A(RenameAll)},
         "holiday",
         {"holiday.jpg"},
         {"holiday.jpg", "holiday_new_1.jpg", "holiday_new_2.jpg", "holiday_new_3.jpg"},
         {}},
        {"skip asks again at the next existing file",
         {"a.png", "b.png", "c.png"},
         {"a.jpg", "b.jpg", "c.jpg"},
         {A(Skip), A(Skip), A(Overwrite)},
         {},
         {"a.jpg", "b.jpg", "c.jpg"},
         {"c.jpg"},
         {"a.jpg", "b.jpg"}},
        {"overwrite replaces one file",
         {"a.png", "b.png"},
         {"a.jpg", "b.jpg"},
         {A(Overwrite), A(Skip)},
         {},
         {"a.jpg", "b.jpg"},
         {"a.jpg"},
         {"b.jpg"}},
        {"overwrite all replaces every further file without a question",
         {"a.png", "b.png", "c.png"},
         {"a.jpg", "b.jpg", "c.jpg"},
         {A(OverwriteAll)},
         {},
         {"a.jpg"},
         {"a.jpg", "b.jpg", "c.jpg"},
         {}},
        {"rename writes under the first free number",
         {"a.png", "b.png"},
         {"a.jpg", "a_new_1.jpg", "b.jpg"},
         {A(Rename), A(Rename)},
         {},
         {"a.jpg", "b.jpg"},
         {"a_new_2.jpg", "b_new_1.jpg"},
         {"a.jpg", "a_new_1.jpg", "b.jpg"}},
        {"skip all stops the run",
         {"a.png", "b.png", "c.png"},
         {"b.jpg"},
         {A(SkipAll)},
         {},
         {"b.jpg"},
         {"a.jpg"},
         {"b.jpg"},
         true,
         2},
        {"the close box at the first question writes nothing and asks again",
         {"a.png", "b.png", "c.png"},
         {"a.jpg", "c.jpg"},
         {A(), A(Overwrite)},
         {},
         {"a.jpg", "c.jpg"},
         {"b.jpg", "c.jpg"},
         {"a.jpg"}},
        {"the close box repeats the last answer",
         {"a.png", "b.png"},
         {"a.jpg", "b.jpg"},
         {A(Rename), A()},
         {},
         {"a.jpg", "b.jpg"},
         {"a_new_1.jpg", "b_new_1.jpg"},
         {"a.jpg", "b.jpg"}},
    };
    for (const bool later : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (later ? " (answered later)" : " (answered at once)"));
            const QString out = test::MakeTempDir();
            for (const QString& e : c.existing)
                WriteMarker(out, e);
            ScriptedAsker asker(c.answers, later);
            BatchRun::Sources s;
            s.rowCount = int(c.sources.size());
            s.asker = &asker;
            s.rowJob = [&](int row) {
                RowJob j;
                j.path = "/in/" + c.sources[row];
                j.job.folder = out;
                j.job.formatIndex = 0;
                j.job.naming.changeFileName = !c.replaceName.isEmpty();
                j.job.naming.replaceName = c.replaceName;
                return j;
            };
            s.render = FakeRender;
            BatchRun run(s);
            Recorder rec;
            RunToEnd(run, rec);

            EXPECT_EQ(asker.asked, c.asked);
            EXPECT_EQ(rec.written, c.written);
            for (const QString& name : c.written) {
                EXPECT_EQ(QImageReader(out + "/" + name).format(), "jpeg") << name.toStdString();
            }
            for (const QString& name : c.untouched) {
                EXPECT_EQ(Contents(out + "/" + name), Marker(name)) << name.toStdString();
            }
            EXPECT_TRUE(rec.failed.isEmpty()) << rec.failed.join("\n").toStdString();
            EXPECT_EQ(rec.stoppedAtSkipAll, c.skipAllStop);
            EXPECT_EQ(run.StoppedBySkipAll(), c.skipAllStop);
            const int rows = int(c.sources.size());
            EXPECT_EQ(rec.started.size(), c.rowsStarted < 0 ? rows : c.rowsStarted);
            if (c.skipAllStop) {
                EXPECT_EQ(rec.stopTotal, rows);
            }
            // Only the outputs named above are there.
            EXPECT_EQ(QDir(out).entryList(QDir::Files).size(),
                      c.existing.size() + c.written.size() -
                          std::count_if(c.written.begin(), c.written.end(),
                                        [&](const QString& w) { return c.existing.contains(w); }));
        }
    }
}

TEST(BatchRunTest, EncoderSettingsAreReadAtStartAndBeforeEachReplacingWrite) {
    const QString out = test::MakeTempDir();
    WriteMarker(out, "b.jpg");
    WriteMarker(out, "c.jpg");
    int reads = 0;
    FixedAnswer asker(Overwrite);
    BatchRun::Sources s;
    s.rowCount = 3;
    s.asker = &asker;
    s.encoderSettings = [&] {
        ++reads;
        return EncoderSettings();
    };
    s.rowJob = [&](int row) {
        RowJob j;
        j.path = QStringLiteral("/in/%1.png").arg(QChar('a' + row));
        j.job.folder = out;
        return j;
    };
    s.render = FakeRender;
    BatchRun run(s);
    Recorder rec;
    RunToEnd(run, rec);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(run.Written(), 3);
}

// Rows are encoded ahead on the rendering threads with the settings of the
// run's start; a replacing write that finds other settings encodes again.
TEST(BatchRunTest, AReplacingWriteTakesTheQualityOfItsMoment) {
    const QString out = test::MakeTempDir();
    WriteMarker(out, "b.jpg");
    FixedAnswer asker(Overwrite);
    int reads = 0;
    BatchRun::Sources s;
    s.rowCount = 2;
    s.asker = &asker;
    s.encoderSettings = [&] {
        EncoderSettings e;
        e.jpegQuality = ++reads == 1 ? 80 : 10;
        return e;
    };
    auto job = [&](int row) {
        RowJob j;
        j.path = QStringLiteral("/in/%1.png").arg(QChar('a' + row));
        j.job.folder = out;
        j.job.formatIndex = 0; // JPEG
        return j;
    };
    s.rowJob = job;
    s.render = FakeRender;
    BatchRun run(s);
    Recorder rec;
    RunToEnd(run, rec);
    ASSERT_EQ(run.Written(), 2);

    auto expected = [&](int row, int quality) {
        EncoderSettings e;
        e.jpegQuality = quality;
        const RenderedRow r = FakeRender(job(row));
        ConvertFailure failure;
        return EncodeOutput(r.frame, 0, e, r.iconSize, &failure);
    };
    EXPECT_EQ(Contents(out + "/a.jpg"), expected(0, 80)); // a new file: the start's quality
    EXPECT_EQ(Contents(out + "/b.jpg"), expected(1, 10)); // replaced: the quality read then
    EXPECT_NE(expected(1, 10), expected(1, 80));
}

TEST(BatchRunTest, AFailedRowIsReportedAndTheRunGoesOn) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    QImage good(40, 30, QImage::Format_RGB32);
    good.fill(Qt::darkCyan);
    ASSERT_TRUE(good.save(in + "/good.png"));
    ASSERT_TRUE(good.save(in + "/upper.PNG"));
    QFile garbage(in + "/garbage.jpg");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(5000, 'x'));
    garbage.close();
    QFile truncated(in + "/truncated.png");
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write(Contents(in + "/good.png").left(40));
    truncated.close();
    WriteMarker(in, "blocker"); // a file where a folder should be

    using K = FailureKind;
    struct Row {
        QString source;
        QString folder;
        qint32 width;
        int format;
        FailureKind kind; // None: written
    };
    const Row rows[] = {
        {"good.png", out, 20, 4, K::None},
        {"garbage.jpg", out, 20, 4, K::NotAnImage},
        {"missing.png", out, 20, 4, K::CannotRead},
        {"truncated.png", out, 20, 4, K::Truncated},
        {"good.png", out, 0, 3, K::TargetSize},               // a target without area
        {"upper.PNG", out, 20, 8, K::None},                   // its own format, in any case
        {"a.xyz", out, 20, 8, K::NoOutputFormat},             // its own format, unknown extension
        {"good.png", in + "/blocker", 20, 0, K::CannotWrite}, // the folder cannot exist
        {"good.png", in + "/blocker", 20, 7, K::CannotWrite}, // nor an icon in it
        {"good.png", in + "/missing", 20, 4, K::CannotWrite}, // a folder that is not there
        {"good.png", out, 20, 2, K::None},
    };
    BatchRun::Sources s;
    s.rowCount = int(std::size(rows));
    s.threads = 2;
    s.rowJob = [&](int row) {
        RowJob j;
        j.path = in + "/" + rows[row].source;
        j.job.folder = rows[row].folder;
        j.job.formatIndex = rows[row].format;
        j.job.size.width = rows[row].width;
        j.job.size.height = 10;
        return j;
    };
    BatchRun run(s);
    Recorder rec;
    RunToEnd(run, rec);

    EXPECT_EQ(rec.written, (QStringList{"good.png", "upper.PNG", "good.gif"}));
    ASSERT_EQ(run.Failures().size(), 8u) << rec.failed.join("\n").toStdString();
    for (const RowFailure& f : run.Failures()) {
        const Row& row = rows[f.row];
        EXPECT_EQ(f.failure.kind, row.kind) << f.row;
        EXPECT_EQ(f.path, in + "/" + row.source);
        // A write names the output it could not make, the rest the source.
        const QString concerned = row.kind == K::CannotWrite ? row.folder + "/good." : f.path;
        EXPECT_TRUE(f.failure.path.startsWith(concerned)) << f.row;
        EXPECT_FALSE(FailureText(f.failure, f.path, kEnglish).isEmpty()) << f.row;
    }
    // Nothing stands in for a failed row.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"good.gif", "good.png", "upper.PNG"}));
    EXPECT_EQ(Contents(in + "/blocker"), Marker("blocker"));
    EXPECT_EQ(rec.doneCounts.last(), 11 * 1000 + 11);
    EXPECT_FALSE(QFileInfo::exists(in + "/missing"));

    // A format without an encoder writes nothing and says so.
    EXPECT_EQ(SaveOutput(good, 42, out + "/x.bin", EncoderSettings(), good.size()).kind,
              FailureKind::NoOutputFormat);
    EXPECT_FALSE(QFileInfo::exists(out + "/x.bin"));
}

TEST(BatchRunTest, OverwritingTheSourceReplacesItWhole) {
    const QString dir = test::MakeTempDir();
    QImage src(64, 48, QImage::Format_RGB32);
    src.fill(Qt::red);
    ASSERT_TRUE(src.save(dir + "/self.png"));
    FixedAnswer asker(Overwrite);
    BatchRun::Sources s;
    s.rowCount = 1;
    s.asker = &asker;
    s.rowJob = [&](int) {
        RowJob j;
        j.path = dir + "/self.png";
        j.job.folder = dir;
        j.job.formatIndex = 8;
        j.job.size.width = 32;
        j.job.size.height = 24;
        return j;
    };
    BatchRun run(s);
    Recorder rec;
    RunToEnd(run, rec);
    EXPECT_EQ(rec.written, QStringList{"self.png"});
    const QImage back(dir + "/self.png");
    EXPECT_EQ(back.size(), QSize(32, 24));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"self.png"}); // no leftovers
}

// An earlier row's output that replaces a later row's source: the later row
// converts the new file, as one thread doing one row after the other would,
// also when it was rendered ahead from the old one.
TEST(BatchRunTest, ARowWhoseSourceAnEarlierOutputReplacedReadsTheNewFile) {
    const QString dir = test::MakeTempDir();
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(red.save(dir + "/a.png"));
    ASSERT_TRUE(blue.save(dir + "/a.jpg"));
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        ASSERT_TRUE(blue.save(dir + "/a.jpg"));
        FixedAnswer asker(OverwriteAll);
        std::atomic<int> renders{0};
        BatchRun::Sources s;
        s.rowCount = 2;
        s.threads = threads;
        s.asker = &asker;
        s.rowJob = [&](int row) {
            RowJob j;
            j.path = dir + (row == 0 ? "/a.png" : "/a.jpg");
            j.job.folder = dir;
            j.job.formatIndex = 0; // a.png becomes a.jpg
            j.job.size.width = 20;
            j.job.size.height = 15;
            return j;
        };
        // The first row takes its time, so that the second is rendered ahead
        // from the file the first then replaces.
        s.render = [&](const RowJob& job) {
            ++renders;
            if (job.path.endsWith("a.png")) QThread::msleep(150);
            return RenderRow(job);
        };
        BatchRun run(s);
        Recorder rec;
        RunToEnd(run, rec);
        EXPECT_EQ(run.Written(), 2) << rec.failed.join("\n").toStdString();
        const QImage back(dir + "/a.jpg");
        ASSERT_FALSE(back.isNull());
        const QColor c = back.pixelColor(10, 7);
        EXPECT_GT(c.red(), 200);
        EXPECT_LT(c.blue(), 60);
        // The second row, rendered ahead of the first one's write, is made again.
        EXPECT_EQ(renders.load(), 3);
    }
}

// Job values changed during a run reach the following rows, also those
// already rendered ahead with the old values; a renaming text that would lead
// out of the folder fails each row that would use it.
TEST(BatchRunTest, AJobChangedDuringARunReachesTheFollowingRows) {
    const QString out = test::MakeTempDir();
    const QString other = test::MakeTempDir();
    struct Case {
        const char* name;
        std::function<void(JobParams&)> change; // applied once the first row is written
        QStringList inOut;                      // the files in `out` at the end
        QStringList inOther;
        qint32 laterWidth; // the width of the later rows' outputs
        int refused;       // rows failed for their name
    };
    const Case cases[] = {
        {"width",
         [](JobParams& j) { j.size.width = 24; },
         {"0.png", "1.png", "2.png", "3.png"},
         {},
         24,
         0},
        {"folder",
         [&](JobParams& j) { j.folder = other; },
         {"0.png"},
         {"1.png", "2.png", "3.png"},
         12,
         0},
        {"format",
         [](JobParams& j) { j.formatIndex = 3; },
         {"0.png", "1.bmp", "2.bmp", "3.bmp"},
         {},
         12,
         0},
        {"name",
         [](JobParams& j) {
             j.naming.changeFileName = true;
             j.naming.replaceName = "../escaped";
         },
         {"0.png"},
         {},
         12,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& dir : {out, other})
            for (const QString& f : QDir(dir).entryList(QDir::Files))
                QFile::remove(dir + "/" + f);
        JobParams job;
        job.folder = out;
        job.formatIndex = 4;
        job.size.width = 12;
        job.size.height = 6;
        BatchRun::Sources s;
        s.rowCount = 4;
        s.threads = 2;
        s.framesAhead = 4;
        s.rowJob = [&](int row) {
            RowJob j;
            j.path = QStringLiteral("/in/%1.png").arg(row);
            j.job = job;
            return j;
        };
        // A frame as wide as the job says.
        s.render = [](const RowJob& j) {
            RenderedRow r;
            r.formatIndex = j.job.formatIndex;
            r.frame = QImage(j.job.size.width, j.job.size.height, QImage::Format_RGB32);
            r.frame.fill(Qt::gray);
            return r;
        };
        BatchRun run(s);
        QObject::connect(&run, &BatchRun::RowWritten, [&](int row, const QString&) {
            if (row == 0) c.change(job);
        });
        Recorder rec;
        RunToEnd(run, rec);
        EXPECT_EQ(QDir(out).entryList(QDir::Files), c.inOut);
        EXPECT_EQ(QDir(other).entryList(QDir::Files), c.inOther);
        EXPECT_FALSE(QFileInfo::exists(out + "/../escaped.png"));
        EXPECT_EQ(QImage(out + "/0.png").width(), 12);
        for (const QString& dir : {out, other})
            for (const QString& f : QDir(dir).entryList(QDir::Files))
                if (f != "0.png") {
                    EXPECT_EQ(QImage(dir + "/" + f).width(), c.laterWidth) << f.toStdString();
                }
        int refused = 0;
        for (const RowFailure& f : run.Failures()) {
            EXPECT_EQ(f.failure.kind, FailureKind::RefusedName);
            EXPECT_EQ(f.failure.detail, "../escaped");
            ++refused;
        }
        EXPECT_EQ(refused, c.refused);
    }
}

// Two sources of one run that give one output name. An output this run
// wrote is no file "there before": the converter gives the later source a
// numbered name and says so, whatever its rule for existing files; the
// window's question is asked as before. Files there before the run keep
// their rule.
TEST(BatchRunTest, TwoSourcesOfOneNameInOneRun) {
    using A = std::optional<ExistingFileChoice>;
    struct Case {
        const char* what;
        bool numberClashes;
        std::optional<ExistingFileChoice> fixed; // else the scripted answers
        std::deque<A> answers;
        QStringList existing;
        QStringList written;
        QStringList skipped;
        QStringList clashes; // "row:taken name"
        QStringList asked;
    };
    const Case cases[] = {
        {"skip: a clash is numbered, never skipped",
         true,
         Skip,
         {},
         {},
         {"a.png", "a_new_1.png", "a_new_2.png"},
         {},
         {"1:a.png", "2:a.png"},
         {}},
        {"skip: an output there before is skipped for every source",
         true,
         Skip,
         {},
         {"a.png"},
         {},
         {"a.png", "a.png", "a.png"},
         {},
         {}},
        {"overwrite: an earlier run's output is replaced, this run's never",
         true,
         OverwriteAll,
         {},
         {"a.png"},
         {"a.png", "a_new_1.png", "a_new_2.png"},
         {},
         {"1:a.png", "2:a.png"},
         {}},
        {"rename: every source gets a free name",
         true,
         RenameAll,
         {},
         {"a.png"},
         {"a_new_1.png", "a_new_2.png", "a_new_3.png"},
         {},
         {},
         {}},
        {"the window asks",
         false,
         std::nullopt,
         {A(Rename), A(Overwrite)},
         {},
         {"a.png", "a_new_1.png", "a.png"},
         {},
         {},
         {"a.png", "a.png"}},
    };
    const QStringList sources = {"/in/a.png", "/in/a.tif", "/other/a.png"};
    for (const int ahead : {1, 8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", frames ahead " + std::to_string(ahead));
            const QString out = test::MakeTempDir();
            for (const QString& e : c.existing)
                WriteMarker(out, e);
            FixedAnswer fixed(c.fixed.value_or(Skip));
            ScriptedAsker scripted(c.answers, false);
            BatchRun::Sources s;
            s.rowCount = int(sources.size());
            s.threads = 2;
            s.framesAhead = ahead;
            s.asker = c.fixed ? static_cast<ExistingFileAsker*>(&fixed) : &scripted;
            s.numberRunClashes = c.numberClashes;
            // As the converter runs: existing outputs skipped unrendered.
            s.skipExistingUnrendered = c.fixed == Skip;
            s.rowJob = [&](int row) {
                RowJob j;
                j.path = sources[row];
                j.job.folder = out;
                j.job.formatIndex = 4;
                return j;
            };
            s.render = FakeRender;
            BatchRun run(s);
            QStringList clashes;
            QObject::connect(&run, &BatchRun::RowClashed,
                             [&](int row, const QString& taken, const QString& written) {
                                 clashes
                                     << QString::number(row) + ":" + QFileInfo(taken).fileName();
                                 EXPECT_TRUE(QFileInfo::exists(written));
                             });
            Recorder rec;
            RunToEnd(run, rec);
            EXPECT_EQ(rec.written, c.written);
            EXPECT_EQ(rec.skipped, c.skipped);
            EXPECT_EQ(run.Skipped(), c.skipped.size());
            EXPECT_EQ(clashes, c.clashes);
            EXPECT_EQ(scripted.asked, c.asked);
            EXPECT_TRUE(rec.failed.isEmpty()) << rec.failed.join("\n").toStdString();
            const bool markerKept = c.existing.contains("a.png") && c.fixed != OverwriteAll;
            if (markerKept) {
                EXPECT_EQ(Contents(out + "/a.png"), Marker("a.png"));
            }
        }
    }
}

// A name template takes the row's number in the run (or the one its job
// gives), the rendered size and what is read from the source; a source it
// gives no name fails alone.
TEST(BatchRunTest, NameTemplatesInARun) {
    const QString out = test::MakeTempDir();
    const QString photo = test::MakeTempDir() + "/photo.jpg";
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(photo, "JPEG"));
    QProcess exiv2;
    exiv2.start("exiv2", {"-M", "set Exif.Image.Make Canon", "-M",
                          "set Exif.Image.Model Canon EOS R6", photo});
    ASSERT_TRUE(exiv2.waitForFinished(60000) && exiv2.exitCode() == 0);
    struct Case {
        const char* text;
        QStringList written;
        int failed;
        const char* reason; // of each failed row
    };
    const Case cases[] = {
        {"{n:02}_{width}x{height}", {"01_4x3.png", "10_4x3.png", "03_4x3.png"}, 0, ""},
        // Only the photo names a camera.
        {"{camera}",
         {"Canon EOS R6.png"},
         2,
         "the job's parameters give no output: the template gives no name"},
        // Refused before a run starts; changed to during one, every row fails.
        {"{nmae}", {}, 3, "the job's parameters give no output: unknown field {nmae}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const QString& f : QDir(out).entryList(QDir::Files))
            QFile::remove(out + "/" + f);
        BatchRun::Sources s;
        s.rowCount = 3;
        s.rowJob = [&](int row) {
            RowJob j;
            j.path = row == 1 ? photo : QStringLiteral("/in/%1.png").arg(row);
            j.number = row == 1 ? 10 : 0;
            j.job.folder = out;
            j.job.formatIndex = 4;
            j.job.naming.nameTemplate = QString::fromUtf8(c.text);
            return j;
        };
        s.render = FakeRender;
        BatchRun run(s);
        Recorder rec;
        RunToEnd(run, rec);
        EXPECT_EQ(rec.written, c.written);
        ASSERT_EQ(int(run.Failures().size()), c.failed);
        for (const RowFailure& f : run.Failures()) {
            EXPECT_EQ(f.failure.kind, FailureKind::BadParameters);
            EXPECT_EQ(FailureText(f.failure, f.path, kEnglish), c.reason);
        }
    }
}

// Each output gets its source's modification time, or the capture time,
// exactly (to the nanosecond the file system keeps), once it is complete
// under its final name: also under a numbered one.
TEST(BatchRunTest, DatesKeptExactly) {
    const QString in = test::MakeTempDir();
    const QString plain = in + "/plain.png";
    const QString photo = in + "/photo.jpg";
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(plain, "PNG"));
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(photo, "JPEG"));
    QProcess exiv2;
    exiv2.start("exiv2", {"-M", "set Exif.Photo.DateTimeOriginal 2021:05:06 07:08:09", "-M",
                          "set Exif.Photo.SubSecTimeOriginal 5", "-M",
                          "set Exif.Photo.OffsetTimeOriginal +01:00", photo});
    ASSERT_TRUE(exiv2.waitForFinished(60000) && exiv2.exitCode() == 0);
    const auto setTime = [](const QString& path, qint64 s, long ns) {
        struct timespec times[2] = {{s, ns}, {s, ns}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    const auto timeOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return std::pair<qint64, long>(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    setTime(plain, 1500000000, 111222333);
    setTime(photo, 1400000000, 999999999);
    const qint64 captured =
        QDateTime(QDate(2021, 5, 6), QTime(6, 8, 9), Qt::UTC).toSecsSinceEpoch();
    using T = std::pair<qint64, long>;
    struct Case {
        KeepDates keep;
        T plainTime, photoTime;
    };
    const Case cases[] = {
        {KeepDates::Modified, {1500000000, 111222333}, {1400000000, 999999999}},
        {KeepDates::Capture, {1500000000, 111222333}, {captured, 500000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.keep));
        const QString out = test::MakeTempDir();
        FixedAnswer asker(Skip);
        BatchRun::Sources s;
        s.rowCount = 2;
        s.asker = &asker;
        s.numberRunClashes = true;
        s.rowJob = [&](int row) {
            RowJob j;
            j.path = row == 0 ? plain : photo;
            j.job.folder = out;
            j.job.formatIndex = 4;
            j.job.size.width = 20;
            j.job.size.height = 15;
            j.job.naming.changeFileName = true; // one name for both: the second is numbered
            j.job.naming.replaceName = "same";
            j.job.keepDates = c.keep;
            return j;
        };
        BatchRun run(s);
        Recorder rec;
        RunToEnd(run, rec);
        ASSERT_EQ(rec.written, (QStringList{"same.png", "same_new_1.png"}))
            << rec.failed.join("\n").toStdString();
        EXPECT_EQ(timeOf(out + "/same.png"), c.plainTime);
        EXPECT_EQ(timeOf(out + "/same_new_1.png"), c.photoTime);
    }
    // Off: the time of writing.
    const QString out = test::MakeTempDir();
    BatchRun::Sources s;
    s.rowCount = 1;
    s.rowJob = [&](int) {
        RowJob j;
        j.path = plain;
        j.job.folder = out;
        j.job.formatIndex = 4;
        j.job.size.width = 20;
        j.job.size.height = 15;
        return j;
    };
    BatchRun run(s);
    Recorder rec;
    RunToEnd(run, rec);
    EXPECT_GT(timeOf(out + "/plain.png").first, 1500000000 + 86400);
}
