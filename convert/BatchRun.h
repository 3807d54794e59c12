#pragma once

#include "convert/ConvertFailure.h"
#include "convert/ConvertImage.h"
#include "convert/ExistingFile.h"
#include "convert/MemoryBudget.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pixolt {

class KeptFreedPages;
struct RowFailure {
    int row = 0;
    QString path; // the source
    ConvertFailure failure;
    int output = 0; // 0: the source or the job's own output; k: the set's k-th further output
};

// What became of one output of a row.
struct OutputReport {
    enum class Status { Written, Skipped, Failed };
    int output = 0; // 0: the job's own output; k: the set's k-th further output
    Status status = Status::Failed;
    QString path; // the file written, skipped or tried; empty when none was named
    QSize size;   // of the picture written; empty when none was
    qint64 bytes = -1;
    int formatIndex = -1;
    EncodeOutcome outcome; // the quality searched, a missed byte limit, the source kept
    ConvertFailure failure;
    // The failure is the source's (or the names'), told once for the row by
    // RowFailed and given to each output alike.
    bool rowFailure = false;
    // The name an earlier row of the run had already written, when this
    // output was written under a numbered name for it; empty: none.
    QString clash;
    FramesWritten frames; // what of an animated source the output holds
};

// Converts every row of a list into its output file: each row takes
// ConvertImage's road, and the run only schedules the stages and keeps the
// order.
//
// Worker threads render and encode the next rows ahead (at most `framesAhead` rows,
// the one being written included, are rendered or rendering at once), so
// that only that many frames are in memory, while naming, the
// existing-file question, writing and progress happen one row after the other
// in row order, as if the rows were done one at a time. The writes run on a
// thread of their own so that the thread that started the run (the
// window's) stays free; it only ever waits in its event loop. Everything is
// rendered on the rendering threads, also a row made again for encoder
// settings that changed while it waited. A failed row is reported with its
// reason and the run goes on.
//
// A row with a set (the job's `also`) is rendered once and its outputs
// written in the set's order, each with the existing-file rule; the row is
// done when all of them are. A source that fails fails all its outputs with
// one reason; an output that fails on its own leaves the others be. The
// row's signals (RowWritten, RowSkipped, RowFailed, RowMeasured) concern its
// first output, as for a row without a set; OutputDone tells every output.
// Written() and Skipped() count files, Failures() the failed sources and
// outputs.
// A batch of at most this many rows is handed to the rendering threads
// whole (see Sources::framesAhead).
inline constexpr int kWholeBatchRows = 64;

class BatchRun : public QObject {
    Q_OBJECT
public:
    struct Sources {
        int rowCount = 0;
        // The path, edits and job of a row, asked on the run's thread when the
        // row's rendering starts, and its job again when it comes to be
        // written (a changed job makes it again).
        std::function<RowJob(int row)> rowJob;
        // The encoder settings of the moment: read when the run starts and
        // again before each write over an existing file or under a numbered
        // name. Null: the defaults.
        std::function<EncoderSettings()> encoderSettings;
        ExistingFileAsker* asker = nullptr; // null: existing files are skipped
        int threads = 0;                    // rendering threads; 0: one per core
        // 0: four times the threads, and a batch of at most kWholeBatchRows
        // rows whole. Rows are written in order, so while one large photo
        // renders the other threads go on ahead; with only twice the threads
        // they soon waited for it (28 photos, 2 threads: 1.45 s against
        // 1.25 s), and the rows waiting hold only encoded bytes. A short
        // batch handed out whole starts its largest pictures first wherever
        // they stand in the list (28 photos, 4 threads, the largest near the
        // end: 0.52 s against 0.42 s).
        int framesAhead = 0;
        // 0: DefaultRenderRoom for the threads, and for a long batch when
        // there are more rows than four times the threads.
        qint64 renderMemory = 0;
        // An output that exists when its row comes to be rendered is skipped
        // without rendering the row (a run that only skips existing files,
        // asking nobody: a rerun then costs only the rows still missing).
        bool skipExistingUnrendered = false;
        // A row whose output name an earlier row of this run has written:
        // false, the existing-file rule holds for it as for a file there
        // before (the window asks); true, it is written under the first free
        // numbered name and RowClashed tells it (the converter: an output of
        // this run is never an existing file to skip or overwrite).
        bool numberRunClashes = false;
        // Replaces the engine (tests); null: RenderRow.
        std::function<RenderedRow(const RowJob&)> render;
    };

    explicit BatchRun(Sources sources, QObject* parent = nullptr);
    ~BatchRun() override; // stops the workers and waits for them

    // Starts the run; it goes on in the event loop of this object's thread.
    void Start();
    // Ends the run early: rows rendered ahead are dropped, and Finished comes
    // once the row being written, if any, is on disk. The rows after it count
    // as not converted.
    void Stop();
    bool IsRunning() const { return state_ == State::Running; }
    bool IsFinished() const { return state_ == State::Finished; }

    int RowCount() const { return sources_.rowCount; }
    int Written() const { return written_; }
    int Skipped() const { return skipped_; }
    const std::vector<RowFailure>& Failures() const { return failures_; }
    bool StoppedBySkipAll() const { return stoppedBySkipAll_; }
    bool StoppedByRequest() const { return stoppedByRequest_; }
    // The rows dealt with (written, skipped or failed) before the run ended.
    int RowsDone() const { return next_; }
    // The most rows that were rendered or rendering at once.
    int PeakFramesAhead() const { return peakAhead_; }

signals:
    void RowStarted(int row); // the row's output is dealt with now
    void RowOffsets(int row, qint32 OffsetX, qint32 OffsetY);
    // Before RowWritten: the size of the picture written, the file's bytes
    // and the time rendering, encoding and writing the row took on the
    // threads (not the time it waited).
    void RowMeasured(int row, QSize size, qint64 bytes, qint64 milliseconds);
    void RowWritten(int row, const QString& outputPath);
    // Before RowWritten, for an animated source: the whole frames it has,
    // how many the output holds (1 for a still format), and whether the
    // source was cut short after them.
    void RowFrames(int row, int frames, int writtenFrames, bool cut);
    // Before RowWritten: the row's name was taken by an earlier row of the
    // run, and its output was written under `outputPath` instead.
    void RowClashed(int row, const QString& takenName, const QString& outputPath);
    void RowSkipped(int row, const QString& outputPath);
    void RowFailed(int row, const QString& sourcePath, const pixolt::ConvertFailure& failure);
    // Each output of a row once it is dealt with, the first one included,
    // before RowDone; for a failed source, every output with its reason.
    void OutputDone(int row, const pixolt::OutputReport& report);
    void RowDone(int row, int done, int total); // the progress after the row
    // Skip all was chosen: the remaining rows are not converted.
    void StoppedAtSkipAll(int total);
    void Finished();

private:
    enum class State { Idle, Running, Finished };

    // Where a row is between the start of its rendering and its end; the rows
    // before next_ are done, those from dispatched_ on not begun.
    enum class Stage {
        Rendering,  // on a rendering thread
        Unrendered, // not rendered, as its output was there (skipExistingUnrendered)
        Rendered,   // rendered and encoded, waiting for its turn
        Asking,     // the existing-file question about its output is open
        Remaking,   // made again on a rendering thread for its write's encoder settings
        Writing,    // on the writing thread
    };
    struct Row {
        Stage stage = Stage::Rendering;
        RowJob job;           // read when its rendering started, again when it is its turn
        RenderedRow rendered; // from Rendered on
        bool stale = false;   // an earlier row's output replaced its source since
        QString output;       // the name its output is written under, from Asking on
        Placing placing = Placing::New; // how that is written, from Remaking on
        bool begun = false;             // RowStarted was told; its outputs are being dealt with
        int current = 0;      // the output being dealt with: 0 the job's own, k the set's k-th
        QStringList names;    // the names of the outputs dealt with, for a clash in the set
        bool clashed = false; // the current output's name was written by an earlier row of the run
        // The job's own output's name before any numbering, once made: the
        // set's names start from it.
        std::optional<QString> firstName;
        ConvertFailure nameRefused; // why the template gives this row no name
    };

    static void EncodeRendered(RenderedRow& rendered, const EncoderSettings& settings,
                               const JobParams& job, QThreadPool* helpers);
    static RenderedOutput& Current(Row& row);
    QString OutputName(int index, const Row& row, NameTemplateProblem* problem) const;
    bool NamedBeforeRendering(const RowJob& job) const;
    bool WrittenInRun(const QString& path) const;
    bool AllOutputsExist(int index, const Row& row, QStringList* names) const;
    void DealWithOutput();
    void FinishOutput();
    void ReportOutput(OutputReport::Status status, const QString& path,
                      const ConvertFailure& failure = {}, QSize size = {}, qint64 bytes = -1,
                      bool rowFailure = false);
    void FailOutput(const ConvertFailure& failure);
    bool Busy() const;
    void Dispatch();
    void Render(int index, Stage stage = Stage::Rendering);
    bool RenderAgain(Row& row, int index);
    void Pump();
    void OnRendered(int index, RenderedRow rendered);
    void OnAnswered();
    bool ActOnChoice();
    void AskOrAct();
    void StartWrite(Placing placing);
    void Write();
    struct WriteResult;
    void OnWritten(WriteResult result);
    void CompleteRow();
    void Finish();
    void Fail(ConvertFailure failure, int output = 0);

    Sources sources_;
    State state_ = State::Idle;
    ExistingFileMemory memory_;
    EncoderSettings settings_; // of the run's start, or of its last replacing write
    std::unique_ptr<MemoryBudget> budget_;
    std::unique_ptr<KeptFreedPages> keptPages_;
    QThreadPool renderPool_;
    QThreadPool writePool_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);

    int dispatched_ = 0; // rows whose rendering has started
    int next_ = 0;       // the row to be written next
    int peakAhead_ = 0;
    std::map<int, Row> rows_;    // the rows begun and not done, by number
    QSet<QString> writtenInRun_; // the outputs this run wrote, as SameFileKey gives them

    int written_ = 0;
    int skipped_ = 0;
    bool stoppedBySkipAll_ = false;
    bool stopRequested_ = false;
    bool stoppedByRequest_ = false;
    std::vector<RowFailure> failures_;
};

} // namespace pixolt
