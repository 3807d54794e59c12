// pixoltx-cli: the batch converter of Pixolt X for scripts and servers. It
// runs the window's engine and batch run without a window; it reads and
// writes no settings.

#include "cli/CliOptions.h"
#include "cli/DryRun.h"
#include "cli/RowReport.h"
#include "convert/BatchRun.h"
#include "convert/ConvertTexts.h"
#include "convert/OutputSet.h"
#include "job/JobFile.h"
#include "job/JobWords.h"
#include "lang/Language.h"
#include "platform/FileNames.h"
#include "platform/Terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace pixolt;

namespace {

void Err(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// A whole line at once, so that a reader of a pipe sees each as it comes.
void Out(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The plan of --dry-run: a JSON line, or "SOURCE -> OUTPUT", for each source.
int ShowPlan(const cli::CliJob& job) {
    int writes = 0;
    int skips = 0;
    int fails = 0;
    for (const cli::RowReport& row : cli::PlanRun(job)) {
        std::vector<cli::OutputLine> lines = row.outputs;
        if (lines.empty()) {
            cli::OutputLine only;
            only.output = row.output;
            only.status = row.status;
            only.reason = row.reason;
            only.clash = row.clash;
            lines.push_back(only);
        }
        for (const cli::OutputLine& line : lines) {
            const bool writing = line.status == QLatin1String("would-write");
            const bool failing = line.status == QLatin1String("would-fail");
            ++(writing ? writes : failing ? fails : skips);
            if (!line.clash.isEmpty())
                Err(QStringLiteral("pixoltx-cli: %1: %2 is the output of an earlier source; "
                                   "would write %3\n")
                        .arg(row.source, line.clash, line.output));
            if (failing) Err(QStringLiteral("pixoltx-cli: %1: %2\n").arg(row.source, line.reason));
            if (job.json || failing) continue;
            Out((row.source + (writing ? QStringLiteral(" -> ") : QStringLiteral(" skipped: ")) +
                 line.output + QLatin1Char('\n'))
                    .toLocal8Bit());
        }
        if (job.json) Out(cli::JsonLine(row));
    }
    if (job.json) Out(cli::JsonSummary(0, 0, 0, 0));
    if (!job.quiet)
        Err(QStringLiteral("dry run: %1 would be written, %2 skipped%3\n")
                .arg(writes)
                .arg(skips)
                .arg(fails ? QStringLiteral(", %1 would fail").arg(fails) : QString()));
    return 0;
}

// --save-job: the job as a job file, to a file or standard output.
int SaveJob(const cli::CliJob& job) {
    if (job.saveJob == QLatin1String("-")) {
        Out(JobToJson(job.job));
        return 0;
    }
    QString error;
    if (WriteJobFile(job.saveJob, job.job, &error)) return 0;
    Err(QStringLiteral("pixoltx-cli: cannot write the job file %1\n").arg(error));
    return 1;
}

// One line on a terminal, redrawn after every file.
class ProgressBar {
public:
    explicit ProgressBar(bool shown) : shown_(shown) {}
    void Show(int done, int total) {
        if (!shown_ || total <= 0) return;
        constexpr int kWidth = 30;
        const int filled = int(qint64(done) * kWidth / total);
        Err(QStringLiteral("\r[%1%2] %3/%4")
                .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('-')))
                .arg(done)
                .arg(total));
        drawn_ = true;
    }
    // Clears the bar before other output; the next Show draws it again.
    void Clear() {
        if (drawn_) Err(QStringLiteral("\r\033[K"));
        drawn_ = false;
    }
    void End() {
        if (drawn_) Err(QStringLiteral("\n"));
        drawn_ = false;
    }

private:
    bool shown_;
    bool drawn_ = false;
};

// Why a folder could not be made, in the converter's words.
QString FolderErrorText(int systemError) {
    switch (systemError) {
    case EACCES:
    case EPERM:
        return LangText("FailDeniedLng", kEnglish);
    case EROFS:
        return LangText("FailReadOnlyLng", kEnglish);
    case ENOSPC:
        return LangText("FailNoSpaceLng", kEnglish);
    case EDQUOT:
        return LangText("FailQuotaLng", kEnglish);
    default:
        return QString::fromLocal8Bit(std::strerror(systemError));
    }
}

// Qt's own notes (a missing runtime folder on a server, font fallbacks) are
// not for the user of a script; only its errors come through.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) Err(message + QLatin1Char('\n'));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("pixoltx-cli"));
    qInstallMessageHandler(QuietQtMessages);
    QStringList arguments;
    QList<QByteArray> raw;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        raw << QByteArray(argv[i]);
    }
    const cli::ParseResult parsed = cli::ParseCommandLine(arguments, raw);
    switch (parsed.outcome) {
    case cli::ParseOutcome::Help:
        std::fputs(parsed.message.toLocal8Bit().constData(), stdout);
        return 0;
    case cli::ParseOutcome::Version:
        std::printf("%s\n", parsed.message.toLocal8Bit().constData());
        return 0;
    case cli::ParseOutcome::UsageError:
        Err(QStringLiteral("pixoltx-cli: %1\nTry 'pixoltx-cli --help'.\n").arg(parsed.message));
        return 2;
    case cli::ParseOutcome::SaveJob:
        return SaveJob(parsed.job);
    case cli::ParseOutcome::Run:
        break;
    }
    const cli::CliJob& job = parsed.job;

    // Text (also in an SVG logo) needs the font machinery of a GUI
    // application; it runs on the offscreen platform, which needs no display.
    // Without a watermark or a logo no GUI is needed at all.
    std::unique_ptr<QCoreApplication> app;
    if (job.job.HasWatermark() || job.job.HasLogo()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // Refused as a usage error: nothing has started, and every row would fail alike.
    if (const QString problem = cli::ProblemBeforeRun(job.job); !problem.isEmpty()) {
        Err(QStringLiteral("pixoltx-cli: %1\n").arg(problem));
        return 2;
    }

    const std::vector<cli::CliSource>& list = job.sources.Sources();
    if (job.dryRun) return ShowPlan(job);
    const int folderError = MakeFolders(QFile::encodeName(job.job.folder));
    if (list.empty()) {
        if (job.json) Out(cli::JsonSummary(0, 0, 0, 0));
        if (!job.quiet) Err(QStringLiteral("pixoltx-cli: no image files found\n"));
        return 0;
    }
    // Without its output folder no source can be written: the cause once,
    // not the same failure for every source; nothing has been touched.
    if (folderError != 0) {
        const QByteArray above = NearestExisting(QFile::encodeName(job.job.folder));
        Err(QStringLiteral("pixoltx-cli: cannot make the output folder %1%2: %3\n")
                .arg(QDir::toNativeSeparators(job.job.folder),
                     above.isEmpty() ? QString()
                                     : QStringLiteral(" in ") +
                                           QDir::toNativeSeparators(QFile::decodeName(above)),
                     FolderErrorText(folderError)));
        if (job.json) Out(cli::JsonSummary(0, 0, int(list.size()), 0));
        return 1;
    }

    FixedAnswer asker(job.job.existing);
    BatchRun::Sources sources;
    sources.rowCount = int(list.size());
    sources.threads = job.job.threads;
    sources.rowJob = [&job, &list](int row) {
        RowJob r;
        r.path = list[row].path;
        r.settings = cli::EditsFor(job.job, r.path);
        r.job = job.job.Params();
        r.job.folder = cli::OutputFolderFor(job.job, list[row]);
        r.number = list[row].number;
        if (list[row].undecodable) r.namedAs = list[row].text;
        if (!list[row].subfolder.isEmpty()) QDir().mkpath(r.job.folder);
        return r;
    };
    // A rerun of a job that was stopped only pays for what is missing.
    sources.skipExistingUnrendered = job.job.existing == Skip;
    sources.encoderSettings = [&job] { return job.job.encoder; };
    sources.asker = &asker;
    // Two sources of this run with one output name: the later one gets a
    // numbered name, whatever --existing says about files there before.
    sources.numberRunClashes = true;
    BatchRun run(std::move(sources));

    ProgressBar bar(!job.quiet && StandardErrorIsTerminal());
    QElapsedTimer clock;
    clock.start();
    const bool hasSet = !job.job.outputs.empty();
    bool limitFields = job.job.encoder.maxBytes > 0 || job.job.encoder.keepIfSmaller;
    for (const SetOutput& o : job.job.outputs)
        limitFields = limitFields || o.encoder.maxBytes > 0 || o.encoder.keepIfSmaller;
    // The limit an output was held to: the job's own, or its set output's.
    const auto limitOf = [&job](int output) {
        return output == 0 ? job.job.encoder.maxBytes
                           : job.job.outputs[size_t(output - 1)].encoder.maxBytes;
    };
    int overLimit = 0;
    cli::RowReport report;
    std::vector<cli::OutputLine> lines; // the row's outputs so far
    const auto rowStatus = [&](const QString& status, const QString& output,
                               const QString& reason) {
        report.status = status;
        report.output = output;
        report.reason = reason;
    };
    QObject::connect(&run, &BatchRun::RowMeasured,
                     [&report](int, QSize size, qint64 bytes, qint64 milliseconds) {
                         report.size = size;
                         report.bytes = bytes;
                         report.milliseconds = milliseconds;
                     });
    QObject::connect(
        &run, &BatchRun::RowClashed, [&](int row, const QString& taken, const QString& output) {
            report.clash = taken;
            bar.Clear();
            Err(QStringLiteral("pixoltx-cli: %1: %2 is the output of an earlier "
                               "source; written as %3\n")
                    .arg(QDir::toNativeSeparators(list[row].text), QDir::toNativeSeparators(taken),
                         QDir::toNativeSeparators(output)));
        });
    QObject::connect(&run, &BatchRun::RowFrames, [&](int row, int frames, int written, bool cut) {
        report.frames = frames;
        report.writtenFrames = written;
        report.cut = cut;
        if (job.quiet) return;
        bar.Clear();
        const QString name = QDir::toNativeSeparators(list[row].text);
        if (cut)
            Err(QStringLiteral("pixoltx-cli: %1: %2\n")
                    .arg(name, LangText("AnimationCutLng", kEnglish).arg(frames)));
        if (written < frames)
            Err(QStringLiteral("pixoltx-cli: %1: %2\n")
                    .arg(name, LangText("FirstFrameOfLng", kEnglish).arg(frames)));
    });
    QObject::connect(&run, &BatchRun::RowWritten, [&](int, const QString& output) {
        if (report.frames == 0) report.frames = report.writtenFrames = 1;
        rowStatus(QStringLiteral("written"), output, {});
    });
    QObject::connect(&run, &BatchRun::RowSkipped, [&](int, const QString& output) {
        rowStatus(QStringLiteral("skipped"), output, QStringLiteral("exists"));
    });
    // The reason in words, the source named as given, not by the link an
    // undecodable name is read through.
    const auto reasonOf = [&list](int row, ConvertFailure failure) {
        const QString path = list[row].text;
        if (failure.path == list[row].path) failure.path = path;
        return FailureText(failure, path, kEnglish);
    };
    QObject::connect(&run, &BatchRun::RowFailed,
                     [&](int row, const QString&, const ConvertFailure& failure) {
                         const QString reason = reasonOf(row, failure);
                         bar.Clear();
                         Err(QStringLiteral("pixoltx-cli: %1: %2\n")
                                 .arg(QDir::toNativeSeparators(list[row].text), reason));
                         report.kind = FailureKindWord(failure.kind);
                         report.systemError = failure.systemError;
                         rowStatus(QStringLiteral("failed"), {}, reason);
                     });
    QObject::connect(&run, &BatchRun::OutputDone, [&](int row, const OutputReport& done) {
        cli::OutputLine line;
        line.output = done.path;
        line.format = FormatWordOf(done.formatIndex);
        line.size = done.size;
        line.bytes = done.bytes;
        line.quality = done.outcome.quality;
        line.keptSource = done.outcome.keptSource;
        line.clash = done.clash;
        // The first output's clash is told by RowClashed.
        if (done.output > 0 && !done.clash.isEmpty()) {
            bar.Clear();
            Err(QStringLiteral("pixoltx-cli: %1: %2 is the output of an earlier source; written "
                               "as %3\n")
                    .arg(QDir::toNativeSeparators(list[row].text),
                         QDir::toNativeSeparators(done.clash),
                         QDir::toNativeSeparators(done.path)));
        }
        switch (done.status) {
        case OutputReport::Status::Written:
            line.status = QStringLiteral("written");
            line.limitMissed = done.outcome.limitMissed;
            line.frames = done.frames.frames;
            line.writtenFrames = done.frames.written;
            line.cut = done.frames.cut;
            break;
        case OutputReport::Status::Skipped:
            line.status = QStringLiteral("skipped");
            line.reason = QStringLiteral("exists");
            break;
        case OutputReport::Status::Failed:
            line.status = QStringLiteral("failed");
            line.reason = reasonOf(row, done.failure);
            line.kind = FailureKindWord(done.failure.kind);
            line.systemError = done.failure.systemError;
            // The first output's failure and the source's are told by RowFailed.
            if (done.output > 0 && !done.rowFailure) {
                bar.Clear();
                Err(QStringLiteral("pixoltx-cli: %1: %2\n")
                        .arg(QDir::toNativeSeparators(list[row].text), line.reason));
            }
            break;
        }
        if (line.limitMissed) {
            // Never silent, also with --quiet: the file is there, only larger.
            ++overLimit;
            bar.Clear();
            Err(QStringLiteral("pixoltx-cli: %1: %2: %3\n")
                    .arg(
                        QDir::toNativeSeparators(list[row].text),
                        QDir::toNativeSeparators(done.path),
                        LimitMissedText(done.bytes, limitOf(done.output), line.quality, kEnglish)));
        }
        lines.push_back(line);
    });
    // A source's report goes out once all its outputs are dealt with.
    QObject::connect(&run, &BatchRun::RowDone, [&](int row, int, int) {
        std::vector<cli::SrcsetLine> srcset;
        if (job.srcset)
            srcset = cli::SrcsetOf(lines, [&job](const QString& path) {
                return QDir(job.job.folder).relativeFilePath(QFileInfo(path).absoluteFilePath());
            });
        if (job.json) {
            report.source = list[row].text;
            report.sourceBytes = list[row].undecodable ? list[row].bytes : QByteArray();
            report.limitFields = limitFields;
            if (!lines.empty()) report.first = lines.front();
            if (hasSet) report.outputs = lines;
            report.srcset = srcset;
            bar.Clear();
            Out(cli::JsonLine(report));
        } else {
            for (const cli::SrcsetLine& l : srcset) {
                bar.Clear();
                Out((list[row].text + QLatin1Char('\t') + QStringLiteral("srcset=\"") + l.srcset +
                     QStringLiteral("\" type=\"") + l.type + QStringLiteral("\"\n"))
                        .toUtf8());
            }
        }
        report = cli::RowReport();
        lines.clear();
    });
    QObject::connect(&run, &BatchRun::RowDone,
                     [&bar](int, int done, int total) { bar.Show(done, total); });
    QObject::connect(&run, &BatchRun::Finished, app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &run, &BatchRun::Start);
    app->exec();
    bar.End();

    const int failed = int(run.Failures().size());
    if (job.json) Out(cli::JsonSummary(run.Written(), run.Skipped(), failed, clock.elapsed()));
    if (!job.quiet)
        Err(QStringLiteral("%1 written, %2 skipped, %3 failed%4\n")
                .arg(run.Written())
                .arg(run.Skipped())
                .arg(failed)
                .arg(overLimit > 0 ? QStringLiteral(", %1 over the byte limit").arg(overLimit)
                                   : QString()));
    return failed > 0 ? 1 : 0;
}
