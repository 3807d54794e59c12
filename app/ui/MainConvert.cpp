#include "app/ui/MainModule.h"

#include "app/ui/ListPanel.h"
#include "app/ui/MainDesktop.h"
#include "convert/BatchRun.h"
#include "convert/ConvertTexts.h"
#include "convert/JobValidation.h"
#include "convert/OutputSet.h"
#include "convert/SavingFormatText.h"
#include "convert/ui/CreatedFileModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "imageops/Logo.h"
#include "job/Job.h"
#include "lang/Language.h"
#include "platform/Desktop.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsTable.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>

#include <utility>

namespace pixolt {

namespace {
// How many failed files the end-of-run message names before it counts the rest.
constexpr int kFailuresShown = 25;
} // namespace

void TPixoltForm::ChangeImageComboBoxClick() {
    ApplyStandardSize(ChangeImageComboBox->currentIndex());
}

void TPixoltForm::ApplyStandardSize(int index) {
    InformationGroupBox->ApplyStandardSize(index);
}

QString TPixoltForm::ChooseFolder() {
    return pixolt::ChooseFolder(this, LanguageIndex());
}

void TPixoltForm::SaveFolderButtonClick() {
    const QString folder = ChooseFolder();
    if (!folder.isEmpty()) SaveFolderLabeledEdit->setText(folder);
}

void TPixoltForm::OutputImageComboBoxChange() {
    StatusPanel(6)->setText(
        ChangeStBar(OutputImageComboBox->currentData().toInt(), LanguageIndex()));
}

Job TPixoltForm::ReadJob(std::string_view* problem) const {
    Job job = jobBase_;
    const std::string_view fields = InformationGroupBox->ReadInto(job);
    if (problem) *problem = fields;
    // The rest the settings dialog states, read at each use.
    const LiveSettings& live = Live();
    job.size.shrinkOnly = live.Bool(key::ShrinkOnly);
    job.encoder.jpegQuality = live.Int(key::JPEG_Quality);
    job.encoder.tiffCompression = live.Int(key::Compression_TIFF);
    job.naming.fileNameMode = live.Int(key::FileName);
    job.naming.replaceName = live.Text(key::ReplaceName);
    job.naming.nameText = live.Text(key::NameFile);
    job.naming.changeFileName = live.Bool(key::ChangeFileName);
    job.naming.nameTemplate = live.Text(key::NameTemplate);
    const int keepDates = live.Int(key::KeepDates);
    job.keepDates = keepDates >= 0 && keepDates <= 2 ? KeepDates(keepDates) : KeepDates::Off;
    job.firstFrameOnly = live.Bool(key::FirstFrameOnly);
    job.autoOrient = live.Bool(key::AutoOrient);
    job.stripInfo = live.Bool(key::StripInfo);
    job.stripLocation = live.Bool(key::StripLocation);
    // The window has one "never enlarge" for the whole job: the set's
    // outputs follow it as the job's own does.
    for (SetOutput& o : job.outputs)
        o.size.shrinkOnly = job.size.shrinkOnly;
    return job;
}

JobParams TPixoltForm::ReadJobParams() const {
    std::string_view problem;
    JobParams params = ReadJob(&problem).Params();
    params.problem = problem;
    return params;
}

bool TPixoltForm::ValidateJob(const QString& widthText, const QString& heightText,
                              const QString& folderText, int rowCount) {
    const int lang = LanguageIndex();
    const JobCheck check =
        ValidateJobParams(widthText, heightText, folderText, rowCount, ReadJob().naming);
    switch (check.problem) {
    case JobCheck::Ok:
        return true;
    case JobCheck::Parameters:
        ShowError(this, LangText("ErrorMesLng", lang), LangText("ErrorMesParamLng", lang));
        return false;
    case JobCheck::Naming:
        ShowError(this, LangText("ErrorMesLng", lang), NamingProblemText(check.naming, lang));
        return false;
    }
    return false;
}

void TPixoltForm::ResizeButtonClick() {
    if (batch_) {
        // The button stops the run; the rows being written are finished first.
        batch_->Stop();
        ResizeButton->setEnabled(false);
        return;
    }
    if (!ValidateJob(WidthImage->text(), HeightImage->text(), SaveFolderLabeledEdit->text(),
                     ImageListView->RowCount())) {
        ImageGroupBox->Clear();
        return;
    }
    // Two outputs of the set that would take one name (the job's format or
    // naming changed since the set was made) stop the run before it starts.
    {
        const Job job = ReadJob();
        if (const auto clash =
                FindSetClash(job.size, job.formatIndex, job.naming, job.edits.Angle, job.outputs)) {
            const int lang = LanguageIndex();
            ShowError(this, LangText("ErrorMesLng", lang),
                      LangText("OutputsClashLng", lang)
                          .arg(clash->first + 1)
                          .arg(clash->second + 1)
                          .arg(clash->name));
            return;
        }
    }
    // A logo that cannot be read stops the run before it starts.
    RowSettingsTable records;
    records.SizeRowSettings(Rows().Count());
    for (int row = 0; row < Rows().Count(); ++row)
        records.Ref(row) = Rows().At(row);
    if (const QString problem = LogoProblemOfRows(records, LanguageIndex()); !problem.isEmpty()) {
        ShowError(this, LangText("ErrorMesLng", LanguageIndex()), problem);
        return;
    }

    // The list keeps its rows and edits while the run reads them.
    SetListCommandsEnabled(false);

    BatchRun::Sources sources;
    sources.rowCount = ImageListView->RowCount();
    // Each row takes the job as it stands when the row is read.
    sources.rowJob = [this](int row) {
        RowJob job;
        job.path = ImageListView->Model()->index(row, 2).data().toString();
        job.settings = Rows().At(row);
        job.job = ReadJobParams();
        return job;
    };
    sources.encoderSettings = [this] { return ReadJob().encoder; };
    sources.asker = CreatedFileForm;
    batch_ = new BatchRun(std::move(sources), this);

    QItemSelectionModel* selection = ImageListView->Selection();
    QStandardItemModel* model = ImageListView->Model();
    auto selectOnly = [selection, model](int row) {
        selection->select(model->index(row, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    QProgressBar* bar = status_->Progress();
    auto progress = [this, bar](int done, int total) {
        StatusPanel(5)->setText(LangText("ModifiedLng", LanguageIndex()) + QString::number(done) +
                                QLatin1Char('\\') + QString::number(total));
        bar->setRange(0, total);
        bar->setValue(done);
    };
    connect(batch_, &BatchRun::RowStarted, this, selectOnly);
    connect(batch_, &BatchRun::RowOffsets, this, [this](int row, qint32 x, qint32 y) {
        if (row < Rows().Count()) {
            Rows().Ref(row).OffsetX = x;
            Rows().Ref(row).OffsetY = y;
        }
    });
    connect(batch_, &BatchRun::RowDone, this, [selection, progress](int, int done, int total) {
        progress(done, total);
        selection->clearSelection();
    });
    connect(batch_, &BatchRun::StoppedAtSkipAll, this, [selectOnly, progress](int total) {
        selectOnly(total - 1);
        progress(total, total);
    });
    frameNotes_.clear();
    connect(batch_, &BatchRun::RowFrames, this, [this](int row, int count, int written, bool cut) {
        if (written < count || cut)
            frameNotes_.push_back({ImageListView->RowPath(row), cut ? written : count, cut});
    });
    // An output larger than its byte limit is written all the same, and
    // named at the end: never silently.
    limitNotes_.clear();
    connect(batch_, &BatchRun::OutputDone, this, [this](int, const OutputReport& done) {
        if (done.status != OutputReport::Status::Written || !done.outcome.limitMissed) return;
        const Job job = ReadJob();
        const qint64 limit = done.output == 0 ? job.encoder.maxBytes
                             : done.output <= int(job.outputs.size())
                                 ? job.outputs[size_t(done.output - 1)].encoder.maxBytes
                                 : 0;
        limitNotes_ << QDir::toNativeSeparators(done.path) + QStringLiteral(": ") +
                           LimitMissedText(done.bytes, limit, done.outcome.quality,
                                           LanguageIndex());
    });
    connect(batch_, &BatchRun::Finished, this, &TPixoltForm::FinishBatch, Qt::QueuedConnection);
    // The progress text at its longest fits its panel, in Russian too.
    const QString total = QString::number(batch_->RowCount());
    status_->FitProgressText(LangText("ModifiedLng", LanguageIndex()) + total + QLatin1Char('\\') +
                             total);
    bar->setRange(0, batch_->RowCount());
    bar->setValue(0);
    ShowRunControls(true);
    batch_->Start();
}

void TPixoltForm::ShowRunControls(bool running) {
    status_->ShowProgress(running);
    InformationGroupBox->ShowRunning(running, LanguageIndex());
}

bool TPixoltForm::StopRunForClose() {
    if (!batch_) return true;
    const int lang = LanguageIndex();
    if (!CurrentDesktop().AskYesNo(this, LangText("StopRunCaptionLng", lang),
                                   LangText("StopRunQuestionLng", lang)))
        return false;
    // The run may have ended while the question was open.
    if (!batch_) return true;
    // No report once the window is gone; the run's end waits for the row
    // being written (the run's destructor waits for its write).
    BatchRun* run = std::exchange(batch_, nullptr);
    disconnect(run, nullptr, this, nullptr);
    run->Stop();
    ShowRunControls(false);
    SetListCommandsEnabled(true);
    return true;
}

void TPixoltForm::FinishBatch() {
    BatchRun* run = batch_;
    if (!run) return;
    batch_ = nullptr;
    ImageGroupBox->Clear();
    ShowRunControls(false);
    SetListCommandsEnabled(true);
    const int lang = LanguageIndex();
    // A stopped run says how far it came; the rows after it count as not
    // converted, without a line each.
    QString stopped;
    if (run->StoppedByRequest())
        stopped = LangText("StoppedAfterLng", lang)
                      .arg(run->RowsDone())
                      .arg(run->RowCount())
                      .arg(run->Written());
    // Animations written as their first frame, or cut short, are named: an
    // output never drops frames without a word.
    QStringList frames;
    for (const FrameNote& note : frameNotes_) {
        if (frames.size() == kFailuresShown) break;
        frames << note.path + QStringLiteral(": ") +
                      (note.cut ? LangText("AnimationCutLng", lang).arg(note.frames)
                                : LangText("FirstFrameOfLng", lang).arg(note.frames));
    }
    frameNotes_.clear();
    if (!frames.isEmpty()) stopped += (stopped.isEmpty() ? "" : "\n") + frames.join('\n');
    if (!limitNotes_.isEmpty()) {
        QStringList over = limitNotes_.mid(0, kFailuresShown);
        if (limitNotes_.size() > kFailuresShown)
            over << LangText("ReportMoreLng", lang).arg(limitNotes_.size() - kFailuresShown);
        stopped += (stopped.isEmpty() ? "" : "\n") + LangText("OutputsOverLimitLng", lang) +
                   QLatin1Char('\n') + over.join('\n');
    }
    limitNotes_.clear();
    if (!run->Failures().empty()) {
        const QString failures =
            FailedRowsText(run->Failures(), run->RowCount(), run->Written(), lang, kFailuresShown);
        ShowError(this, LangText("ErrorMesLng", lang),
                  stopped.isEmpty() ? failures : stopped + QLatin1Char('\n') + failures);
    } else if (!stopped.isEmpty()) {
        CurrentDesktop().ShowMessage(this, Desktop::Icon::Information,
                                     LangText("InformationLVLng", lang), stopped, true);
    }
    // Renders of rows a skip-all left behind may still be finishing.
    run->deleteLater();
}

} // namespace pixolt
