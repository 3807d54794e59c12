#include "convert/BatchRun.h"

#include "lang/Language.h"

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

// The order the rendering threads take the rows of the window in: the
// largest file first, so that a large picture near the end of a batch does
// not keep one thread busy while the others have nothing left to do (rows
// are still written in row order). The source's bytes stand for its work:
// a heavy progressive photo is also a large file. A row made again for its
// write goes before all of them.
int RenderPriority(const RowJob& job, bool remaking) {
    constexpr int kFirst = std::numeric_limits<int>::max();
    if (remaking) return kFirst;
    return int(std::clamp<qint64>(QFileInfo(job.path).size(), 0, kFirst - 1));
}

} // namespace

struct BatchRun::WriteResult {
    QString outputPath; // the name written or tried
    Placing placing = Placing::Replace;
    ConvertFailure failure;
    RenderedRow unwritten; // the row back when its free name was taken meanwhile
    QSize size;            // of the picture written
    qint64 bytes = 0;
    qint64 workNs = 0;
};

// Encodes a rendered row with the encoder settings of the moment it was
// started, on the rendering thread, so that encoding runs on every core.
void BatchRun::EncodeRendered(RenderedRow& rendered, const EncoderSettings& settings) {
    rendered.encoded = EncodeOutput(rendered.frame, rendered.formatIndex, settings,
                                    rendered.iconSize, &rendered.encodeFailure, rendered.info);
    rendered.encodedWith = settings;
    rendered.frameSize = rendered.frame.size();
    rendered.frame = QImage(); // only the bytes wait for the write
    rendered.info = PhotoInfo();
}

BatchRun::BatchRun(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {
    const int threads =
        sources_.threads > 0 ? sources_.threads : std::max(1, QThread::idealThreadCount());
    renderPool_.setMaxThreadCount(threads);
    writePool_.setMaxThreadCount(1);
    if (sources_.framesAhead <= 0) sources_.framesAhead = 4 * threads;
    if (sources_.renderMemory <= 0)
        sources_.renderMemory =
            DefaultRenderMemory(threads, sources_.rowCount > sources_.framesAhead);
    // A claim waiting for memory lets each thread's next picture pass once.
    budget_ = std::make_unique<MemoryBudget>(sources_.renderMemory, threads);
    // A thread waiting for memory lets another take a row meanwhile.
    budget_->OnWait([this] { renderPool_.releaseThread(); },
                    [this] { renderPool_.reserveThread(); });
    if (!sources_.render) {
        MemoryBudget* budget = budget_.get();
        sources_.render = [budget](const RowJob& job) { return RenderRow(job, budget); };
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
        if (sources_.skipExistingUnrendered && NamedBeforeRendering(row.job)) {
            const QString name = OutputName(index, row, nullptr);
            // An output this run wrote is no reason to skip: the row clashes.
            if (!name.isEmpty() && OutputFileExists(name) && !WrittenInRun(name)) {
                row.stage = Stage::Unrendered;
                continue;
            }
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
            if (!cancel->load() && !rendered.failure.failed()) EncodeRendered(rendered, settings);
            rendered.workNs = clock.nsecsElapsed();
            QMetaObject::invokeMethod(
                this,
                [this, index, r = std::move(rendered)]() mutable {
                    OnRendered(index, std::move(r));
                },
                Qt::QueuedConnection);
        },
        RenderPriority(row.job, remaking));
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
            const QString name = OutputName(next_, row, nullptr);
            if (!OutputFileExists(name) || WrittenInRun(name)) {
                // Gone since, or written by an earlier row of this run
                // meanwhile: the row is made after all.
                Render(next_);
                return;
            }
            emit RowStarted(next_);
            ++skipped_;
            emit RowSkipped(next_, name);
            CompleteRow();
            continue;
        }
        if (RenderAgain(row, next_)) return;
        const RowJob& job = row.job;

        emit RowStarted(next_);
        emit RowOffsets(next_, row.rendered.OffsetX, row.rendered.OffsetY);
        if (row.rendered.failure.failed()) {
            Fail(row.rendered.failure);
            CompleteRow();
            continue;
        }
        // The renaming settings may have changed since the run started; a
        // template's refusal comes with the name it gives (or not) below.
        if (const NamingProblem problem = CheckNaming(job.job.naming);
            problem && problem.kind != NamingProblem::Template) {
            Fail({FailureKind::RefusedName, {}, problem.text});
            CompleteRow();
            continue;
        }
        NameTemplateProblem refused;
        row.output = OutputName(next_, row, &refused);
        if (refused) {
            // The template, or this source's facts in it, give no usable
            // name: only this row fails.
            Fail(TemplateFailure(refused));
            CompleteRow();
            continue;
        }
        if (sources_.numberRunClashes && WrittenInRun(row.output)) {
            row.clashed = true;
            StartWrite(Placing::Numbered);
            return;
        }
        if (!OutputFileExists(row.output)) {
            StartWrite(Placing::New);
            return;
        }
        AskOrAct();
        if (Busy()) return;
    }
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
    ++skipped_;
    emit RowSkipped(next_, rows_.at(next_).output);
    CompleteRow();
    return false;
}

// Writes the current row's output; when the encoder settings changed while
// it waited (a setting changed during an existing-file question, or taken
// over by an earlier replacing write), the frame, not kept after encoding,
// is made again for them first.
void BatchRun::StartWrite(Placing placing) {
    Row& row = rows_.at(next_);
    row.placing = placing;
    if (!SameEncoding(row.rendered.formatIndex, row.rendered.encodedWith, settings_)) {
        Render(next_, Stage::Remaking);
        return;
    }
    Write();
}

void BatchRun::Write() {
    Row& row = rows_.at(next_);
    row.stage = Stage::Writing;
    writePool_.start([this, r = std::exchange(row.rendered, RenderedRow()), outputPath = row.output,
                      placing = row.placing]() mutable {
        QElapsedTimer clock;
        clock.start();
        WriteResult result;
        result.outputPath = outputPath;
        result.placing = placing;
        result.workNs = r.workNs;
        if (r.failure.failed())
            result.failure = r.failure;
        else if (r.encodeFailure.failed())
            result.failure = r.encodeFailure;
        else
            result.failure = PlaceOutput(placing, outputPath, r.encoded, &result.outputPath);
        // The time is set on the file under its final name, once renamed.
        if (!result.failure.failed())
            result.failure = KeepOutputDate(result.outputPath, r.keepTime);
        result.bytes = r.encoded.size();
        result.size = r.frameSize;
        if (placing == Placing::New && result.failure.systemError == EEXIST)
            result.unwritten = std::move(r);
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
        row.rendered = std::move(result.unwritten);
        AskOrAct();
        if (!Busy()) Pump();
        return;
    }
    if (result.failure.failed()) {
        Fail(result.failure);
    } else {
        ++written_;
        // A later row rendered ahead from the file just replaced read the
        // old picture.
        const QString written = SameFileKey(result.outputPath);
        writtenInRun_.insert(written);
        for (auto& [index, later] : rows_)
            if (index > next_ && SameFileKey(later.job.path) == written) later.stale = true;
        if (row.clashed) emit RowClashed(next_, row.output, result.outputPath);
        emit RowMeasured(next_, result.size, result.bytes, result.workNs / 1000000);
        emit RowWritten(next_, result.outputPath);
    }
    CompleteRow();
    Pump();
}

void BatchRun::Fail(ConvertFailure failure) {
    const QString path = rows_.at(next_).job.path;
    // A failure of the encoder concerns the row's own picture.
    if (failure.path.isEmpty()) failure.path = path;
    failures_.push_back({next_, path, failure});
    emit RowFailed(next_, path, failure);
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
    emit Finished();
}

} // namespace pixolt
