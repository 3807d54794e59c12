// pixoltx-cli: the batch converter of Pixolt X for scripts and servers. It
// runs the window's engine and batch run without a window; it reads and
// writes no settings.

#include "cli/CliOptions.h"
#include "convert/BatchRun.h"
#include "convert/ConvertTexts.h"
#include "lang/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace pixolt;

namespace {

void Err(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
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
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const cli::ParseResult parsed = cli::ParseCommandLine(arguments);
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
    case cli::ParseOutcome::Run:
        break;
    }
    const cli::CliJob& job = parsed.job;

    // Text needs the font machinery of a GUI application; it runs on the
    // offscreen platform, which needs no display. Without a watermark no GUI
    // is needed at all.
    std::unique_ptr<QCoreApplication> app;
    if (job.watermark) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // A folder that cannot be made fails every file, each with its reason.
    QDir().mkpath(job.job.folder);
    if (job.sources.isEmpty()) {
        if (!job.quiet) Err(QStringLiteral("pixoltx-cli: no image files found\n"));
        return 0;
    }

    FixedAnswer asker(job.existing);
    BatchRun::Sources sources;
    sources.rowCount = int(job.sources.size());
    sources.threads = job.threads;
    sources.rowJob = [&job](int row) {
        RowJob r;
        r.path = job.sources[row];
        r.settings = EditsFor(job, r.path);
        r.job = job.job;
        return r;
    };
    sources.encoderSettings = [&job] { return job.encoder; };
    sources.asker = &asker;
    BatchRun run(std::move(sources));

    ProgressBar bar(!job.quiet && isatty(STDERR_FILENO));
    QObject::connect(
        &run, &BatchRun::RowFailed,
        [&bar](int, const QString& path, const ConvertFailure& failure) {
            bar.Clear();
            Err(QStringLiteral("pixoltx-cli: %1: %2\n")
                    .arg(QDir::toNativeSeparators(path), FailureText(failure, path, kEnglish)));
        });
    QObject::connect(&run, &BatchRun::RowDone,
                     [&bar](int, int done, int total) { bar.Show(done, total); });
    QObject::connect(&run, &BatchRun::Finished, app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &run, &BatchRun::Start);
    app->exec();
    bar.End();

    const int failed = int(run.Failures().size());
    if (!job.quiet)
        Err(QStringLiteral("%1 written, %2 skipped, %3 failed\n")
                .arg(run.Written())
                .arg(run.Skipped())
                .arg(failed));
    return failed > 0 ? 1 : 0;
}
