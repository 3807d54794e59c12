#include "convert/BatchRun.h"

#include "imageops/RenderFrame.h"
#include "imaging/Decode.h"
#include "imaging/Formats.h"
#include "imaging/SaveFile.h"
#include "platform/FreeMemory.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace pixolt {

RenderedRow RenderRow(const RowJob& job, MemoryBudget* budget) {
    RenderedRow out;
    out.OffsetX = job.settings.OffsetX;
    out.OffsetY = job.settings.OffsetY;
    if (!job.job.problem.isEmpty()) {
        out.error = job.job.problem;
        return out;
    }

    out.formatIndex = job.job.formatIndex == kSourceFormatIndex ? FormatFromExtension(job.path)
                                                                : job.job.formatIndex;
    if (!FindOutput(out.formatIndex)) {
        out.error = job.job.formatIndex == kSourceFormatIndex
                        ? QStringLiteral("its extension is not one of the output formats")
                        : QStringLiteral("no output format %1").arg(job.job.formatIndex);
        return out;
    }

    const ImageHeader header = ReadImageHeader(job.path);
    if (!header.ok()) {
        out.error =
            header.error.isEmpty() ? QStringLiteral("the file cannot be read") : header.error;
        return out;
    }
    const TargetSizeResult target = TargetSize(job.job.size, header.size);
    if (!target.ok()) {
        out.error = target.error;
        return out;
    }

    // The decoded picture and the decoder's stores, and the frame with the
    // filter's copy of it.
    const qint64 frameBytes = qint64(target.size.width()) * target.size.height() * 4;
    const qint64 claimBytes = DecodeMemoryEstimate(header, target.size) + 2 * frameBytes;
    MemoryBudget::Claim claim(budget, claimBytes);
    // Alone with a picture larger than the budget: what the allocator keeps
    // from earlier pictures goes back first.
    if (budget && claimBytes > budget->Capacity()) ReturnFreeMemory();
    auto cannotDecode = [](const QString& error) {
        return error.isEmpty() ? QStringLiteral("the file cannot be decoded") : error;
    };

    FrameRequest request;
    request.target = target.size;
    request.sourceSize = header.size;
    request.originalSize = job.job.size.originalSize;
    request.widthField = job.job.size.width;
    request.heightField = job.job.size.height;
    RenderedFrame frame;
    const ImageFormat* format = FormatNamed(header.format);
    if (format && format->openRows) {
        // Rows go straight from the decoder into the resampler.
        QString error;
        QFile file(job.path);
        std::unique_ptr<RowStream> rows;
        if (!file.open(QIODevice::ReadOnly))
            error = QStringLiteral("cannot open the file: %1").arg(file.errorString());
        else
            rows = OpenRows(file, target.size, &error);
        if (!rows) {
            out.error = cannotDecode(error);
            return out;
        }
        frame = RenderFrame(*rows, job.settings, request);
        if (!rows->Error().isEmpty()) {
            out.error = rows->Error();
            return out;
        }
    } else {
        const DecodedImage decoded = DecodeImage(job.path, target.size);
        if (!decoded.ok()) {
            out.error = cannotDecode(decoded.error);
            return out;
        }
        if (decoded.sourceSize.isValid()) request.sourceSize = decoded.sourceSize;
        frame = RenderFrame(decoded.image, job.settings, request);
    }
    // The source is closed and freed before anything is written, so that an
    // output may replace its own source.
    claim.Release();
    out.OffsetX = frame.OffsetX;
    out.OffsetY = frame.OffsetY;
    if (!frame.ok()) {
        out.error =
            frame.error.isEmpty() ? QStringLiteral("the picture could not be drawn") : frame.error;
        return out;
    }
    out.iconSize = job.job.size.originalSize ? frame.image.size()
                                             : QSize(job.job.size.width, job.job.size.height);
    out.frame = std::move(frame.image);
    return out;
}

// Encodes a rendered row with the parameter sets of the moment it was
// started, on the rendering thread, so that encoding runs on every core.
void BatchRun::EncodeRendered(RenderedRow& rendered, const ParameterSets& sets) {
    rendered.encoded = EncodeOutput(rendered.frame, rendered.formatIndex, sets, rendered.iconSize,
                                    &rendered.encodeError);
    rendered.encodedWith = sets;
    rendered.frame = QImage(); // only the bytes wait for the write
}

BatchRun::BatchRun(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {
    const int threads =
        sources_.threads > 0 ? sources_.threads : std::max(1, QThread::idealThreadCount());
    renderPool_.setMaxThreadCount(threads);
    writePool_.setMaxThreadCount(1);
    if (sources_.framesAhead <= 0) sources_.framesAhead = 2 * threads;
    if (sources_.renderMemory <= 0) sources_.renderMemory = kDefaultRenderMemory;
    budget_ = std::make_unique<MemoryBudget>(sources_.renderMemory);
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

void BatchRun::Start() {
    if (state_ != State::Idle) return;
    state_ = State::Running;
    memory_.Reset();
    sets_.Build(sources_.encoderSettings ? sources_.encoderSettings() : EncoderSettings());
    Dispatch();
    Pump();
}

// Starts rendering further rows while the window of frames ahead has room.
void BatchRun::Dispatch() {
    while (state_ == State::Running && dispatched_ < sources_.rowCount &&
           dispatched_ - next_ < sources_.framesAhead && memory_.ExistingFileAction != SkipAll) {
        const int row = dispatched_++;
        RowJob job = sources_.rowJob ? sources_.rowJob(row) : RowJob();
        jobs_[row] = job;
        ++rendering_;
        peakAhead_ = std::max(peakAhead_, dispatched_ - next_);
        auto render = sources_.render;
        auto cancel = cancel_;
        renderPool_.start([this, row, job = std::move(job), render, cancel, sets = sets_]() {
            RenderedRow rendered;
            if (cancel->load())
                rendered.error = QStringLiteral("the run was stopped");
            else
                rendered = render(job);
            if (!cancel->load() && rendered.error.isEmpty()) EncodeRendered(rendered, sets);
            QMetaObject::invokeMethod(
                this,
                [this, row, r = std::move(rendered)]() mutable { OnRendered(row, std::move(r)); },
                Qt::QueuedConnection);
        });
    }
}

void BatchRun::OnRendered(int row, RenderedRow rendered) {
    --rendering_;
    if (state_ != State::Running) return;
    ready_[row] = std::move(rendered);
    Pump();
}

void BatchRun::Pump() {
    while (state_ == State::Running && !busy_) {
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
        const RowJob& job = jobs_[next_];

        emit RowStarted(next_);
        emit RowOffsets(next_, current_.OffsetX, current_.OffsetY);
        if (!current_.error.isEmpty()) {
            Fail(current_.error);
            CompleteRow();
            continue;
        }
        currentName_ =
            BuildOutputName(job.path, job.job.folder, current_.formatIndex, job.job.naming);
        if (!OutputFileExists(currentName_)) {
            StartWrite(currentName_);
            return;
        }
        if (memory_.AskEachTime && sources_.asker) {
            busy_ = true;
            sources_.asker->Ask(currentName_, memory_, [this]() {
                // Always from the event loop, so that an answer given at once
                // does not nest one row inside the other.
                QMetaObject::invokeMethod(this, &BatchRun::OnAnswered, Qt::QueuedConnection);
            });
            return;
        }
        if (ActOnChoice()) return;
    }
}

void BatchRun::OnAnswered() {
    busy_ = false;
    if (!ActOnChoice()) Pump();
}

bool BatchRun::ActOnChoice() {
    // Without anybody to ask, an existing file is left alone.
    const qint8 action = sources_.asker ? memory_.ExistingFileAction : qint8(Skip);
    if (WritesOver(action) || WritesRenamed(action)) {
        // A write over an existing file or under a new name takes the
        // encoder settings as they are now.
        if (sources_.encoderSettings) sets_.Build(sources_.encoderSettings());
        StartWrite(WritesOver(action) ? currentName_ : NewNumberedName(currentName_));
        return true;
    }
    ++skipped_;
    emit RowSkipped(next_, currentName_);
    CompleteRow();
    return false;
}

void BatchRun::StartWrite(const QString& outputPath) {
    busy_ = true;
    RenderedRow rendered = std::move(current_);
    current_ = RenderedRow();
    const ParameterSets sets = sets_;
    const RowJob job = jobs_[next_];
    writePool_.start([this, r = std::move(rendered), sets, outputPath, job,
                      render = sources_.render]() {
        QString error;
        if (!SameEncoding(r.formatIndex, r.encodedWith, sets)) {
            // The encoder settings changed while the row waited (a setting
            // changed during an existing-file question): the frame, not
            // kept after encoding, is made again for the new settings.
            const RenderedRow again = render(job);
            error = again.error.isEmpty()
                        ? SaveOutput(again.frame, again.formatIndex, outputPath, sets, again.iconSize)
                        : again.error;
        } else if (!r.encodeError.isEmpty()) {
            error = r.encodeError;
        } else if (!WriteFileAtomically(outputPath, r.encoded, &error) && error.isEmpty()) {
            error = QStringLiteral("the file could not be written");
        }
        QMetaObject::invokeMethod(
            this, [this, outputPath, error]() { OnWritten(outputPath, error); },
            Qt::QueuedConnection);
    });
}

void BatchRun::OnWritten(const QString& outputPath, const QString& error) {
    busy_ = false;
    if (error.isEmpty()) {
        ++written_;
        emit RowWritten(next_, outputPath);
    } else {
        // The writers' reasons mostly name the file already.
        const bool named =
            error.contains(outputPath) || error.contains(QDir::toNativeSeparators(outputPath));
        Fail(named ? error : QStringLiteral("%1: %2").arg(outputPath, error));
    }
    CompleteRow();
    Pump();
}

void BatchRun::Fail(const QString& reason) {
    const QString path = jobs_[next_].path;
    failures_.push_back({next_, path, reason});
    emit RowFailed(next_, path, reason);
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
    memory_.Reset();
    emit Finished();
}

} // namespace pixolt
