#include "convert/BatchRun.h"

#include "convert/Animation.h"
#include "convert/OutputSet.h"
#include "imaging/Decode.h"
#include "lang/Language.h"
#include "platform/FreeMemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace pixolt {

namespace {

// A path in the form two names of one file share.
QString SameFileKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Where a row's rendering stands among those waiting for a thread (higher
// first; a set's helpers stand at 1, a row made again for its write before
// everything). The larger files start first, so that the run does not end
// waiting for one large photo that started last (W8: about 4 %); the source's
// bytes stand for its work, a heavy progressive photo being a large file too.
// Rows are still written in list order.
int RenderPriority(const RowJob& job) {
    const qint64 bytes = QFileInfo(job.path).size();
    if (job.job.also.empty())
        return int(std::clamp<qint64>(bytes, 0, std::numeric_limits<int>::max() - 3)) + 2;
    return int(std::min<qint64>(bytes >> 16, 1000)) - 1000;
}

// Why a name template gave a row no name: one that would lead out of the
// folder ("..", a separator) as a refused name, anything else (nothing at
// all, a template refused outright) as parameters that give no output.
ConvertFailure TemplateFailure(const NameTemplateProblem& refused) {
    const LangMessage why = refused.Message();
    const bool outside =
        refused.kind == NameTemplateProblem::Dots || refused.kind == NameTemplateProblem::Character;
    ConvertFailure failure{
        outside ? FailureKind::RefusedName : FailureKind::BadParameters, {}, why.In(kEnglish)};
    failure.detailKey = why.key;
    failure.detailArgs = why.args;
    return failure;
}

} // namespace

struct BatchRun::WriteResult {
    QString outputPath; // the name written or tried
    Placing placing = Placing::Replace;
    ConvertFailure failure;
    QByteArray unwritten; // the output's bytes back when its free name was taken meanwhile
    QSize size;           // of the picture written
    qint64 bytes = 0;
    qint64 workNs = 0;
    FramesWritten frames;
};

// Encodes a rendered row with the encoder settings of the moment it was
// started (a set's further outputs with their own), on the rendering
// thread, so that encoding runs on every core.
void BatchRun::EncodeRendered(RenderedRow& rendered, const EncoderSettings& settings,
                              const JobParams& job, QThreadPool* helpers) {
    const int further = int(std::min(rendered.also.size(), job.also.size()));
    SpreadWork(helpers, 1 + further, [&](int k) {
        if (k == 0) {
            if (!rendered.failure.failed())
                pixolt::EncodeRendered(static_cast<RenderedOutput&>(rendered), settings,
                                       rendered.info, helpers);
            return;
        }
        RenderedOutput& output = rendered.also[k - 1];
        if (!output.failure.failed())
            pixolt::EncodeRendered(output, job.also[k - 1].encoder, rendered.info, helpers);
    });
    rendered.info = PhotoInfo();
}

RenderedOutput& BatchRun::Current(Row& row) {
    if (row.current == 0) return row.rendered;
    return row.rendered.also[row.current - 1];
}

// Whether every output of a row is there before it is rendered, none of
// them written by this run (an output this run wrote is no reason to skip:
// the row clashes). A set's names take the pictures' sizes, which the
// source's header gives; a source whose header cannot be read, or a set
// with two outputs of one name, is rendered and reported.
bool BatchRun::AllOutputsExist(int index, const Row& row, QStringList* names) const {
    const RowJob& job = row.job;
    const JobParams& p = job.job;
    const QString first = OutputName(index, row, nullptr);
    if (first.isEmpty() || !OutputFileExists(first) || WrittenInRun(first)) return false;
    QStringList found{first};
    if (!p.also.empty()) {
        const ImageHeader header = ReadImageHeader(job.path);
        if (!header.ok()) return false;
        const std::vector<QSize> sizes = SetFrameSizes(
            p.size, p.also, p.autoOrient ? header.size : header.StoredSize(), job.settings.Angle);
        for (size_t k = 0; k < p.also.size(); ++k) {
            if (sizes[k + 1].isEmpty()) return false;
            const QString name =
                SetOutputNameAfter(first, job.path, p.formatIndex, p.also[k], sizes[k + 1]);
            if (name.isEmpty() || found.contains(name) || !OutputFileExists(name) ||
                WrittenInRun(name))
                return false;
            found.append(name);
        }
    }
    *names = found;
    return true;
}

BatchRun::BatchRun(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {
    const int threads =
        sources_.threads > 0 ? sources_.threads : std::max(1, QThread::idealThreadCount());
    renderPool_.setMaxThreadCount(threads);
    writePool_.setMaxThreadCount(1);
    if (sources_.framesAhead <= 0)
        sources_.framesAhead = std::max(4 * threads, std::min(sources_.rowCount, kWholeBatchRows));
    RenderRoom room{sources_.renderMemory, sources_.renderMemory};
    if (room.capacity <= 0) room = DefaultRenderRoom(threads, sources_.rowCount > 4 * threads);
    // A claim waiting for memory lets each thread's next picture pass once.
    budget_ = std::make_unique<MemoryBudget>(room.capacity, threads, room.bound);
    // One thread's pictures follow one another: the pages one frees serve the next.
    if (threads == 1) keptPages_ = std::make_unique<KeptFreedPages>();
    // A thread waiting for memory lets another take a row meanwhile.
    budget_->OnWait([this] { renderPool_.releaseThread(); },
                    [this] { renderPool_.reserveThread(); });
    if (!sources_.render) {
        MemoryBudget* budget = budget_.get();
        sources_.render = [budget, pool = &renderPool_](const RowJob& job) {
            return RenderRow(job, budget, pool);
        };
    }
}

BatchRun::~BatchRun() {
    cancel_->store(true);
    renderPool_.clear();
    renderPool_.waitForDone();
    writePool_.waitForDone();
}

// The row's output name, with the facts its template takes: its number, the
// rendered size, and what was read of its source (read now if a template
// changed since the rendering asks for more).
QString BatchRun::OutputName(int index, const Row& row, NameTemplateProblem* problem) const {
    const RowJob& job = row.job;
    NameFacts facts;
    facts.sourcePath = job.namedAs.isEmpty() ? job.path : job.namedAs;
    facts.number = job.number > 0 ? job.number : index + 1;
    facts.size = row.rendered.frameSize;
    const NameNeeds needs = NeedsOf(job.job.naming);
    if (needs.photo || needs.date) {
        const bool readPhoto =
            needs.photo && !(row.rendered.facts && row.rendered.facts->photoRead);
        TakeSourceFacts(facts, readPhoto || !row.rendered.facts
                                   ? ReadSourceFacts(job.path, needs.photo)
                                   : *row.rendered.facts);
    }
    return BuildOutputName(job.path, job.job.folder, job.job.formatIndex, job.job.naming, facts,
                           problem);
}

// Whether a row's output name is known before it is rendered: it takes no
// size and nothing read from the source.
bool BatchRun::NamedBeforeRendering(const RowJob& job) const {
    const NameNeeds needs = NeedsOf(job.job.naming);
    return !needs.size && !needs.photo && !needs.date;
}

bool BatchRun::WrittenInRun(const QString& path) const {
    return writtenInRun_.contains(SameFileKey(path));
}

void BatchRun::Start() {
    if (state_ != State::Idle) return;
    state_ = State::Running;
    memory_.Reset();
    writtenInRun_.clear();
    settings_ = sources_.encoderSettings ? sources_.encoderSettings() : EncoderSettings();
    Dispatch();
    Pump();
}

void BatchRun::Stop() {
    if (state_ != State::Running || stopRequested_) return;
    stopRequested_ = true;
    // The rows rendering ahead come back at once unrendered; the queue is not
    // emptied, as the row being written may be waiting in it to be made again.
    cancel_->store(true);
    // A write under way ends the run when it is done (OnWritten); a
    // question under way, when it is answered. Later, from the event loop:
    // a stop from a row's signal must not end the run inside its own Pump.
    QMetaObject::invokeMethod(this, &BatchRun::Pump, Qt::QueuedConnection);
}

// The row next to be written waits for an answer, its making again or its
// write.
bool BatchRun::Busy() const {
    const auto it = rows_.find(next_);
    if (it == rows_.end()) return false;
    const Stage stage = it->second.stage;
    return stage == Stage::Asking || stage == Stage::Remaking || stage == Stage::Writing;
}

// Starts rendering further rows while the window of frames ahead has room.
void BatchRun::Dispatch() {
    while (state_ == State::Running && !stopRequested_ && dispatched_ < sources_.rowCount &&
           dispatched_ - next_ < sources_.framesAhead && memory_.ExistingFileAction != SkipAll) {
        const int index = dispatched_++;
        Row& row = rows_[index];
        row.job = sources_.rowJob ? sources_.rowJob(index) : RowJob();
        peakAhead_ = std::max(peakAhead_, dispatched_ - next_);
        if (sources_.skipExistingUnrendered && NamedBeforeRendering(row.job) &&
            AllOutputsExist(index, row, &row.names)) {
            row.stage = Stage::Unrendered;
            continue;
        }
        Render(index);
    }
}

// Renders and encodes a row on a rendering thread. Made again for its write
// (Remaking), it goes ahead of the rows rendering ahead and is not stopped:
// a stop waits for the row being written.
void BatchRun::Render(int index, Stage stage) {
    Row& row = rows_.at(index);
    row.stage = stage;
    const bool remaking = stage == Stage::Remaking;
    auto cancel = remaking ? std::make_shared<std::atomic<bool>>(false) : cancel_;
    renderPool_.start(
        [this, index, job = row.job, render = sources_.render, cancel, settings = settings_]() {
            QElapsedTimer clock;
            clock.start();
            RenderedRow rendered;
            if (cancel->load())
                rendered.failure = {FailureKind::Stopped, job.path, {}};
            else
                rendered = render(job);
            const bool anyFrame = !rendered.failure.failed() || !rendered.also.empty();
            if (!cancel->load() && anyFrame)
                EncodeRendered(rendered, settings, job.job, &renderPool_);
            rendered.workNs = clock.nsecsElapsed();
            QMetaObject::invokeMethod(
                this,
                [this, index, r = std::move(rendered)]() mutable {
                    OnRendered(index, std::move(r));
                },
                Qt::QueuedConnection);
        },
        remaking ? std::numeric_limits<int>::max() : RenderPriority(row.job));
}

// Whether the row rendered ahead must be made again before it is written: a
// job value changed since (the following rows take the new values, also
// those rendered ahead), or an earlier row's output replaced its source. The
// run then gives what one row after the other would, at any thread count.
bool BatchRun::RenderAgain(Row& row, int index) {
    bool again = std::exchange(row.stale, false);
    if (sources_.rowJob) {
        // The folder and the names are taken as they are now; they change
        // nothing in the picture.
        JobParams renderedWith = std::exchange(row.job.job, sources_.rowJob(index).job);
        renderedWith.folder = row.job.job.folder;
        renderedWith.naming = row.job.job.naming;
        if (!(renderedWith == row.job.job)) again = true;
    }
    if (again) {
        row.rendered = RenderedRow();
        Render(index);
    }
    return again;
}

void BatchRun::OnRendered(int index, RenderedRow rendered) {
    if (state_ != State::Running) return;
    const auto it = rows_.find(index);
    if (it == rows_.end()) return;
    Row& row = it->second;
    if (row.stage == Stage::Remaking) {
        // Its first making counts in the row's time too.
        rendered.workNs += row.rendered.workNs;
        row.rendered = std::move(rendered);
        Write();
        return;
    }
    row.rendered = std::move(rendered);
    row.stage = Stage::Rendered;
    Pump();
}

void BatchRun::Pump() {
    while (state_ == State::Running && !Busy()) {
        if (stopRequested_ && next_ < sources_.rowCount) {
            // A row of which some outputs are dealt with is reported with them.
            const auto begun = rows_.find(next_);
            if (begun != rows_.end() && begun->second.current > 0) CompleteRow();
            stoppedByRequest_ = true;
            Finish();
            return;
        }
        if (next_ >= sources_.rowCount) {
            Finish();
            return;
        }
        if (memory_.ExistingFileAction == SkipAll) {
            stoppedBySkipAll_ = true;
            cancel_->store(true);
            emit StoppedAtSkipAll(sources_.rowCount);
            Finish();
            return;
        }
        const auto it = rows_.find(next_);
        if (it == rows_.end() || it->second.stage == Stage::Rendering) return;
        Row& row = it->second;
        if (row.stage == Stage::Unrendered) {
            bool there = true;
            // Gone since, or written by an earlier row of this run meanwhile.
            for (const QString& name : row.names)
                there = there && OutputFileExists(name) && !WrittenInRun(name);
            if (!there) {
                // The row is made after all.
                row.names.clear();
                Render(next_);
                return;
            }
            emit RowStarted(next_);
            for (int k = 0; k < row.names.size(); ++k) {
                row.current = k;
                ++skipped_;
                if (k == 0) emit RowSkipped(next_, row.names[k]);
                ReportOutput(OutputReport::Status::Skipped, row.names[k]);
            }
            CompleteRow();
            continue;
        }
        if (!row.begun) {
            if (RenderAgain(row, next_)) return;
            const RowJob& job = row.job;
            row.begun = true;
            emit RowStarted(next_);
            emit RowOffsets(next_, row.rendered.OffsetX, row.rendered.OffsetY);
            // The source failed: every output fails with its reason, told once.
            const bool sourceFailed =
                row.rendered.failure.failed() && row.rendered.also.size() < job.job.also.size();
            // The renaming settings may have changed since the run started; a
            // template's refusal comes with the name it gives (or not) below.
            NamingProblem problem = CheckNaming(job.job.naming);
            if (problem.kind == NamingProblem::Template) problem = {};
            if (sourceFailed || problem) {
                const ConvertFailure failure =
                    sourceFailed ? row.rendered.failure
                                 : ConvertFailure{FailureKind::RefusedName, {}, problem.text};
                Fail(failure);
                for (row.current = 0; row.current <= int(job.job.also.size()); ++row.current)
                    ReportOutput(OutputReport::Status::Failed, {}, failures_.back().failure, {}, -1,
                                 true);
                CompleteRow();
                continue;
            }
        }
        DealWithOutput();
        if (Busy()) return;
    }
}

// The current output of the current row: its failure, or its name and the
// existing-file rule. Busy afterwards while a question or a write is going
// on; else the output is dealt with.
void BatchRun::DealWithOutput() {
    Row& row = rows_.at(next_);
    const RowJob& job = row.job;
    RenderedOutput& output = Current(row);
    if (output.failure.failed()) {
        FailOutput(output.failure);
        FinishOutput();
        return;
    }
    if (!row.firstName) {
        NameTemplateProblem refused;
        row.firstName = OutputName(next_, row, &refused);
        if (refused) row.nameRefused = TemplateFailure(refused);
    }
    if (row.nameRefused.failed()) {
        // The template, or this source's facts in it, give no usable name:
        // only this row fails, its set's outputs with it.
        if (row.current == 0) {
            Fail(row.nameRefused);
            for (; row.current <= int(job.job.also.size()); ++row.current)
                ReportOutput(OutputReport::Status::Failed, {}, failures_.back().failure, {}, -1,
                             true);
            CompleteRow();
        } else {
            FailOutput(row.nameRefused);
            FinishOutput();
        }
        return;
    }
    const QString name = row.current == 0
                             ? *row.firstName
                             : SetOutputNameAfter(*row.firstName, job.path, job.job.formatIndex,
                                                  job.job.also[row.current - 1], output.frameSize);
    if (row.names.contains(name)) {
        // Two sizes that a small source both keeps at its own: the first
        // output of the name is written, the later one is not.
        ConvertFailure clash{FailureKind::CannotWrite, name, LangText("FailSameNameLng", kEnglish)};
        clash.detailKey = "FailSameNameLng";
        FailOutput(clash);
        FinishOutput();
        return;
    }
    row.names.append(name);
    row.output = name;
    row.clashed = false;
    if (sources_.numberRunClashes && WrittenInRun(row.output)) {
        // An earlier row of this run wrote that name: never an existing
        // file to skip or overwrite, a numbered name instead.
        row.clashed = true;
        StartWrite(Placing::Numbered);
        return;
    }
    if (!OutputFileExists(row.output)) {
        StartWrite(Placing::New);
        return;
    }
    AskOrAct();
}

// The current output is dealt with: on to the row's next one, or the row is
// done. Skip all ends the row too; the run stops after it.
void BatchRun::FinishOutput() {
    Row& row = rows_.at(next_);
    const int count = 1 + int(std::min(row.rendered.also.size(), row.job.job.also.size()));
    if (row.current + 1 < count && memory_.ExistingFileAction != SkipAll) {
        ++row.current;
        return;
    }
    CompleteRow();
}

void BatchRun::ReportOutput(OutputReport::Status status, const QString& path,
                            const ConvertFailure& failure, QSize size, qint64 bytes,
                            bool rowFailure) {
    Row& row = rows_.at(next_);
    OutputReport report;
    report.output = row.current;
    report.status = status;
    report.path = path;
    report.failure = failure;
    report.size = size;
    report.bytes = bytes;
    report.rowFailure = rowFailure;
    if (row.current == 0 || row.current <= int(row.rendered.also.size())) {
        const RenderedOutput& output = Current(row);
        report.formatIndex = output.formatIndex;
        report.outcome = output.outcome;
        report.frames = output.frames;
    }
    if (status == OutputReport::Status::Written && row.clashed) report.clash = row.output;
    emit OutputDone(next_, report);
}

// The existing-file rule for the current row's output: the question, or the
// choice already made. Busy afterwards while a question or a write is going
// on.
void BatchRun::AskOrAct() {
    Row& row = rows_.at(next_);
    if (memory_.AskEachTime && sources_.asker) {
        row.stage = Stage::Asking;
        sources_.asker->Ask(row.output, memory_, [this]() {
            // Always from the event loop, so that an answer given at once
            // does not nest one row inside the other.
            QMetaObject::invokeMethod(this, &BatchRun::OnAnswered, Qt::QueuedConnection);
        });
        return;
    }
    ActOnChoice();
}

void BatchRun::OnAnswered() {
    rows_.at(next_).stage = Stage::Rendered;
    // Stopped while the question was open: the row is not written.
    if (stopRequested_) {
        Pump();
        return;
    }
    if (!ActOnChoice()) Pump();
}

bool BatchRun::ActOnChoice() {
    // Without anybody to ask, an existing file is left alone.
    const qint8 action = sources_.asker ? memory_.ExistingFileAction : qint8(Skip);
    if (WritesOver(action) || WritesRenamed(action)) {
        // A write over an existing file or under a new name takes the
        // encoder settings as they are now.
        if (sources_.encoderSettings) settings_.TakeOver(sources_.encoderSettings());
        StartWrite(WritesOver(action) ? Placing::Replace : Placing::Numbered);
        return true;
    }
    Row& row = rows_.at(next_);
    ++skipped_;
    if (row.current == 0) emit RowSkipped(next_, row.output);
    ReportOutput(OutputReport::Status::Skipped, row.output);
    FinishOutput();
    return false;
}

// Writes the current row's output; when the encoder settings changed while
// it waited (a setting changed during an existing-file question, or taken
// over by an earlier replacing write), the frame, not kept after encoding,
// is made again for them first.
void BatchRun::StartWrite(Placing placing) {
    Row& row = rows_.at(next_);
    row.placing = placing;
    // A set's further outputs keep the encoder settings the job gives them.
    if (row.current == 0 &&
        !SameEncoding(row.rendered.formatIndex, row.rendered.encodedWith, settings_)) {
        Render(next_, Stage::Remaking);
        return;
    }
    Write();
}

void BatchRun::Write() {
    Row& row = rows_.at(next_);
    row.stage = Stage::Writing;
    // The row's time goes with its first output.
    const qint64 workNs = row.current == 0 ? row.rendered.workNs : 0;
    RenderedOutput& output = Current(row);
    const ConvertFailure failure = output.failure.failed() ? output.failure : output.encodeFailure;
    writePool_.start([this, bytes = std::exchange(output.encoded, QByteArray()), failure,
                      size = output.frameSize, frames = output.frames,
                      keepTime = row.rendered.keepTime, outputPath = row.output,
                      placing = row.placing, workNs]() mutable {
        QElapsedTimer clock;
        clock.start();
        WriteResult result;
        result.outputPath = outputPath;
        result.placing = placing;
        result.workNs = workNs;
        if (failure.failed())
            result.failure = failure;
        else
            result.failure = PlaceOutput(placing, outputPath, bytes, &result.outputPath);
        // The time is set on the file under its final name, once renamed.
        if (!result.failure.failed()) result.failure = KeepOutputDate(result.outputPath, keepTime);
        result.bytes = bytes.size();
        result.size = size;
        result.frames = frames;
        if (placing == Placing::New && result.failure.systemError == EEXIST)
            result.unwritten = std::move(bytes);
        result.workNs += clock.nsecsElapsed();
        QMetaObject::invokeMethod(
            this, [this, res = std::move(result)]() mutable { OnWritten(std::move(res)); },
            Qt::QueuedConnection);
    });
}

void BatchRun::OnWritten(WriteResult result) {
    Row& row = rows_.at(next_);
    row.stage = Stage::Rendered;
    if (result.placing == Placing::New && result.failure.systemError == EEXIST) {
        // Another program made the file since it was found free: the
        // existing-file rule holds for it as for one there before.
        Current(row).encoded = std::move(result.unwritten);
        AskOrAct();
        if (!Busy()) Pump();
        return;
    }
    if (result.failure.failed()) {
        FailOutput(result.failure);
    } else {
        ++written_;
        // A later row rendered ahead from the file just replaced read the
        // old picture.
        const QString written = SameFileKey(result.outputPath);
        writtenInRun_.insert(written);
        for (auto& [index, later] : rows_)
            if (index > next_ && SameFileKey(later.job.path) == written) later.stale = true;
        if (row.current == 0) {
            if (row.clashed) emit RowClashed(next_, row.output, result.outputPath);
            emit RowMeasured(next_, result.size, result.bytes, result.workNs / 1000000);
            if (result.frames.Noted())
                emit RowFrames(next_, result.frames.frames, result.frames.written,
                               result.frames.cut);
            emit RowWritten(next_, result.outputPath);
        }
        ReportOutput(OutputReport::Status::Written, result.outputPath, {}, result.size,
                     result.bytes);
    }
    FinishOutput();
    Pump();
}

void BatchRun::Fail(ConvertFailure failure, int output) {
    const QString path = rows_.at(next_).job.path;
    // A failure of the encoder concerns the row's own picture.
    if (failure.path.isEmpty()) failure.path = path;
    failures_.push_back({next_, path, failure, output});
    // The row's signal tells its first output; the set's further ones are
    // told by OutputDone alone.
    if (output == 0) emit RowFailed(next_, path, failure);
}

void BatchRun::FailOutput(const ConvertFailure& failure) {
    Row& row = rows_.at(next_);
    Fail(failure, row.current);
    const ConvertFailure& told = failures_.back().failure;
    ReportOutput(OutputReport::Status::Failed, told.path == row.job.path ? QString() : told.path,
                 told);
}

void BatchRun::CompleteRow() {
    rows_.erase(next_);
    const int row = next_++;
    emit RowDone(row, row + 1, sources_.rowCount);
    Dispatch();
}

void BatchRun::Finish() {
    if (state_ != State::Running) return;
    state_ = State::Finished;
    cancel_->store(true);
    rows_.clear();
    memory_.Reset();
    keptPages_.reset();
    emit Finished();
}

} // namespace pixolt
