#include "convert/BatchRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace pixolt {

namespace {

// A path in the form two names of one file share.
QString SameFileKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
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
    if (sources_.renderMemory <= 0) sources_.renderMemory = DefaultRenderMemory();
    budget_ = std::make_unique<MemoryBudget>(sources_.renderMemory);
    customRender_ = bool(sources_.render);
    if (!customRender_) {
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

void BatchRun::Start() {
    if (state_ != State::Idle) return;
    state_ = State::Running;
    memory_.Reset();
    settings_ = sources_.encoderSettings ? sources_.encoderSettings() : EncoderSettings();
    Dispatch();
    Pump();
}

void BatchRun::Stop() {
    if (state_ != State::Running || stopRequested_) return;
    stopRequested_ = true;
    cancel_->store(true);
    renderPool_.clear();
    // A write under way ends the run when it is done (OnWritten); a
    // question under way, when it is answered. Later, from the event loop:
    // a stop from a row's signal must not end the run inside its own Pump.
    QMetaObject::invokeMethod(this, &BatchRun::Pump, Qt::QueuedConnection);
}

// Starts rendering further rows while the window of frames ahead has room.
void BatchRun::Dispatch() {
    while (state_ == State::Running && !stopRequested_ && dispatched_ < sources_.rowCount &&
           dispatched_ - next_ < sources_.framesAhead && memory_.ExistingFileAction != SkipAll) {
        const int row = dispatched_++;
        jobs_[row] = sources_.rowJob ? sources_.rowJob(row) : RowJob();
        peakAhead_ = std::max(peakAhead_, dispatched_ - next_);
        const RowJob& job = jobs_[row];
        if (sources_.skipExistingUnrendered &&
            OutputFileExists(
                BuildOutputName(job.path, job.job.folder, job.job.formatIndex, job.job.naming))) {
            ready_[row].unrendered = true;
            continue;
        }
        Render(row);
    }
}

void BatchRun::Render(int row) {
    ++rendering_;
    auto render = sources_.render;
    auto cancel = cancel_;
    renderPool_.start([this, row, job = jobs_[row], render, cancel, settings = settings_]() {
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
            this, [this, row, r = std::move(rendered)]() mutable { OnRendered(row, std::move(r)); },
            Qt::QueuedConnection);
    });
}

// Whether the row rendered ahead must be made again before it is written: a
// job value changed since (the following rows take the new values, also
// those rendered ahead), or an earlier row's output replaced its source. The
// run then gives what one row after the other would, at any thread count.
bool BatchRun::RenderAgain(int row) {
    RowJob& job = jobs_[row];
    bool again = stale_.erase(row) > 0;
    if (sources_.rowJob) {
        // The folder and the names are taken as they are now; they change
        // nothing in the picture.
        JobParams renderedWith = std::exchange(job.job, sources_.rowJob(row).job);
        renderedWith.folder = job.job.folder;
        renderedWith.naming = job.job.naming;
        if (!(renderedWith == job.job)) again = true;
    }
    if (again) Render(row);
    return again;
}

void BatchRun::OnRendered(int row, RenderedRow rendered) {
    --rendering_;
    if (state_ != State::Running) return;
    ready_[row] = std::move(rendered);
    Pump();
}

void BatchRun::Pump() {
    while (state_ == State::Running && !busy_) {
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
        auto it = ready_.find(next_);
        if (it == ready_.end()) return; // its rendering is still going on
        current_ = std::move(it->second);
        ready_.erase(it);
        if (current_.unrendered) {
            const RowJob& job = jobs_[next_];
            const QString name =
                BuildOutputName(job.path, job.job.folder, job.job.formatIndex, job.job.naming);
            if (!OutputFileExists(name)) {
                // Gone since: the row is made after all.
                current_ = RenderedRow();
                Render(next_);
                return;
            }
            emit RowStarted(next_);
            ++skipped_;
            emit RowSkipped(next_, name);
            CompleteRow();
            continue;
        }
        if (RenderAgain(next_)) {
            current_ = RenderedRow();
            return;
        }
        const RowJob& job = jobs_[next_];

        emit RowStarted(next_);
        emit RowOffsets(next_, current_.OffsetX, current_.OffsetY);
        if (current_.failure.failed()) {
            Fail(current_.failure);
            CompleteRow();
            continue;
        }
        // The renaming settings may have changed since the run started.
        if (const NamingProblem problem = CheckNaming(job.job.naming)) {
            Fail({FailureKind::RefusedName, {}, problem.text});
            CompleteRow();
            continue;
        }
        currentName_ =
            BuildOutputName(job.path, job.job.folder, job.job.formatIndex, job.job.naming);
        if (!OutputFileExists(currentName_)) {
            StartWrite(currentName_, Placing::New);
            return;
        }
        AskOrAct();
        if (busy_) return;
    }
}

// The existing-file rule for currentName_: the question, or the choice
// already made. Busy afterwards while a question or a write is going on.
void BatchRun::AskOrAct() {
    if (memory_.AskEachTime && sources_.asker) {
        busy_ = true;
        sources_.asker->Ask(currentName_, memory_, [this]() {
            // Always from the event loop, so that an answer given at once
            // does not nest one row inside the other.
            QMetaObject::invokeMethod(this, &BatchRun::OnAnswered, Qt::QueuedConnection);
        });
        return;
    }
    ActOnChoice();
}

void BatchRun::OnAnswered() {
    busy_ = false;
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
        StartWrite(currentName_, WritesOver(action) ? Placing::Replace : Placing::Numbered);
        return true;
    }
    ++skipped_;
    emit RowSkipped(next_, currentName_);
    CompleteRow();
    return false;
}

void BatchRun::StartWrite(const QString& outputPath, Placing placing) {
    busy_ = true;
    RenderedRow rendered = std::move(current_);
    current_ = RenderedRow();
    const EncoderSettings settings = settings_;
    const RowJob job = jobs_[next_];
    writePool_.start([this, r = std::move(rendered), settings, outputPath, placing, job,
                      render = customRender_ ? sources_.render : nullptr,
                      budget = budget_.get()]() mutable {
        QElapsedTimer clock;
        clock.start();
        WriteResult result;
        result.outputPath = outputPath;
        result.placing = placing;
        result.workNs = r.workNs;
        if (!SameEncoding(r.formatIndex, r.encodedWith, settings)) {
            // The encoder settings changed while the row waited (a setting
            // changed during an existing-file question): the frame, not
            // kept after encoding, is made again for the new settings.
            r = render ? render(job) : RenderRow(job, budget);
            if (!r.failure.failed()) EncodeRendered(r, settings);
        }
        if (r.failure.failed())
            result.failure = r.failure;
        else if (r.encodeFailure.failed())
            result.failure = r.encodeFailure;
        else
            result.failure = PlaceOutput(placing, outputPath, r.encoded, &result.outputPath);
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
    busy_ = false;
    if (result.placing == Placing::New && result.failure.systemError == EEXIST) {
        // Another program made the file since it was found free: the
        // existing-file rule holds for it as for one there before.
        current_ = std::move(result.unwritten);
        AskOrAct();
        if (!busy_) Pump();
        return;
    }
    if (result.failure.failed()) {
        Fail(result.failure);
    } else {
        ++written_;
        // A later row rendered ahead from the file just replaced read the
        // old picture.
        const QString written = SameFileKey(result.outputPath);
        for (const auto& [row, job] : jobs_)
            if (row > next_ && SameFileKey(job.path) == written) stale_.insert(row);
        emit RowMeasured(next_, result.size, result.bytes, result.workNs / 1000000);
        emit RowWritten(next_, result.outputPath);
    }
    CompleteRow();
    Pump();
}

void BatchRun::Fail(ConvertFailure failure) {
    const QString path = jobs_[next_].path;
    // A failure of the encoder concerns the row's own picture.
    if (failure.path.isEmpty()) failure.path = path;
    failures_.push_back({next_, path, failure});
    emit RowFailed(next_, path, failure);
}

void BatchRun::CompleteRow() {
    jobs_.erase(next_);
    current_ = RenderedRow();
    const int row = next_++;
    emit RowDone(row, row + 1, sources_.rowCount);
    Dispatch();
}

void BatchRun::Finish() {
    if (state_ != State::Running) return;
    state_ = State::Finished;
    cancel_->store(true);
    ready_.clear();
    jobs_.clear();
    stale_.clear();
    memory_.Reset();
    emit Finished();
}

} // namespace pixolt
