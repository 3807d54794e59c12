#include "app/ui/MainModule.h"

#include "convert/BatchRun.h"
#include "convert/ConvertTexts.h"
#include "convert/JobValidation.h"
#include "convert/SavingFormatText.h"
#include "convert/ui/CreatedFileModule.h"
#include "imagelist/ui/ImageListWidget.h"
#include "imagelist/ui/PictureBox.h"
#include "imaging/Formats.h"
#include "lang/Language.h"
#include "platform/Desktop.h"
#include "settings/LiveSettings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>

#include <utility>

namespace pixolt {

namespace {

// Width and height of the standard sizes, by list index; 0, 1 and 2 are
// handled apart (no change, original size, the screen).
struct StandardSize {
    int width;
    int height;
};
constexpr StandardSize kStandardSizes[26] = {
    {0, 0},       {0, 0},      {0, 0},       {320, 200},   {640, 480},   {800, 600},   {1024, 768},
    {1200, 900},  {1280, 800}, {1600, 1280}, {1920, 1200}, {2048, 1536}, {220, 176},   {320, 240},
    {480, 320},   {480, 320},  {960, 640},   {1136, 640},  {1134, 750},  {1920, 1080}, {1024, 768},
    {2048, 1536}, {480, 272},  {1920, 720},  {1920, 1080}, {1024, 768}};
constexpr int kOriginalSizeItem = 1;
constexpr int kScreenItem = 2;

// How many failed files the end-of-run message names before it counts the rest.
constexpr int kFailuresShown = 25;

} // namespace

void TPixoltForm::ConnectJobControls() {
    // A pick by mouse or keyboard fires `activated`, also for the item already
    // chosen; a change through the accessibility interface only changes the
    // index. Both apply the size; doing so twice changes nothing.
    connect(ChangeImageComboBox, &QComboBox::activated, this,
            &TPixoltForm::ChangeImageComboBoxClick);
    connect(ChangeImageComboBox, &QComboBox::currentIndexChanged, this,
            &TPixoltForm::ChangeImageComboBoxClick);
    connect(OutputImageComboBox, &QComboBox::currentIndexChanged, this,
            &TPixoltForm::OutputImageComboBoxChange);
    connect(SaveFolderButton, &QPushButton::clicked, this, &TPixoltForm::SaveFolderButtonClick);
    connect(ResizeButton, &QPushButton::clicked, this, &TPixoltForm::ResizeButtonClick);

    CreatedFileForm = new TCreatedFileForm(this);
    CreatedFileForm->LanguageSource = [this] { return LanguageIndex(); };
}

QSize ScreenPixels(const QScreen* screen) {
    // The screen's own pixels, not the scaled units of a high-density display.
    if (!screen) return {};
    const QSize logical = screen->size();
    const qreal ratio = screen->devicePixelRatio();
    return {qRound(logical.width() * ratio), qRound(logical.height() * ratio)};
}

void TPixoltForm::ChangeImageComboBoxClick() {
    ApplyStandardSize(ChangeImageComboBox->currentIndex());
}

void TPixoltForm::ApplyStandardSize(int index) {
    if (index < kScreenItem || index >= int(std::size(kStandardSizes))) return;
    StandardSize size = kStandardSizes[index];
    if (index == kScreenItem) {
        const QSize pixels = ScreenPixels(QGuiApplication::primaryScreen());
        if (pixels.isEmpty()) return;
        size = {pixels.width(), pixels.height()};
    }
    // The fields' four-digit limit binds typing only (their validator): a
    // larger screen's width is written whole.
    WidthImage->setText(QString::number(size.width));
    HeightImage->setText(QString::number(size.height));
}

void TPixoltForm::SaveFolderButtonClick() {
    const QString folder = ChooseFolder();
    if (!folder.isEmpty()) SaveFolderLabeledEdit->setText(folder);
}

void TPixoltForm::OutputImageComboBoxChange() {
    StatusPanel(6)->setText(
        ChangeStBar(OutputImageComboBox->currentData().toInt(), LanguageIndex()));
}

NamingOptions TPixoltForm::CurrentNamingOptions() const {
    NamingOptions naming;
    const LiveSettings& live = Live();
    naming.fileNameMode = live.Int(key::FileName);
    naming.replaceName = live.Text(key::ReplaceName);
    naming.nameText = live.Text(key::NameFile);
    naming.changeFileName = live.Bool(key::ChangeFileName);
    return naming;
}

EncoderSettings TPixoltForm::CurrentEncoderSettings() const {
    EncoderSettings encoder;
    encoder.jpegQuality = Live().Int(key::JPEG_Quality);
    encoder.tiffCompression = Live().Int(key::Compression_TIFF);
    return encoder;
}

JobParams TPixoltForm::ReadJobParams() const {
    JobParams job;
    const auto width = ParseSizeField(WidthImage->text());
    const auto height = ParseSizeField(HeightImage->text());
    if (!width || !height) job.problem = "FailNoNumberLng";
    job.size.width = width.value_or(0);
    job.size.height = height.value_or(0);
    job.size.keepProportions = ProportionalCheckBox->isChecked();
    job.size.fixedHeight = FixedHeightCheckBox->isChecked();
    job.size.originalSize = ChangeImageComboBox->currentIndex() == kOriginalSizeItem;
    job.size.shrinkOnly = Live().Bool(key::ShrinkOnly);
    // Each item carries its output number ("same as the source" included).
    const QVariant format = OutputImageComboBox->currentData();
    job.formatIndex = format.isValid() ? format.toInt() : -1;
    job.folder = SaveFolderLabeledEdit->text();
    job.naming = CurrentNamingOptions();
    job.autoOrient = Live().Bool(key::AutoOrient);
    job.stripInfo = Live().Bool(key::StripInfo);
    job.stripLocation = Live().Bool(key::StripLocation);
    return job;
}

bool TPixoltForm::ValidateJob(const QString& widthText, const QString& heightText,
                              const QString& folderText, int rowCount) {
    const int lang = LanguageIndex();
    const JobCheck check =
        ValidateJobParams(widthText, heightText, folderText, rowCount, CurrentNamingOptions());
    switch (check.problem) {
    case JobCheck::Ok:
        return true;
    case JobCheck::Parameters:
        ErrorMessage(LangText("ErrorMesLng", lang), LangText("ErrorMesParamLng", lang));
        return false;
    case JobCheck::Naming:
        ErrorMessage(LangText("ErrorMesLng", lang), NamingProblemText(check.naming, lang));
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
        WindowImage->Clear();
        return;
    }

    // The list keeps its rows and edits while the run reads them.
    SetListCommandsEnabled(false);

    BatchRun::Sources sources;
    sources.rowCount = ImageListView->RowCount();
    sources.rowJob = [this](int row) {
        RowJob job;
        job.path = ImageListView->Model()->index(row, 2).data().toString();
        job.settings = Rows().At(row);
        job.job = ReadJobParams();
        return job;
    };
    sources.encoderSettings = [this] { return CurrentEncoderSettings(); };
    sources.asker = CreatedFileForm;
    batch_ = new BatchRun(std::move(sources), this);

    QItemSelectionModel* selection = ImageListView->Selection();
    QStandardItemModel* model = ImageListView->Model();
    auto selectOnly = [selection, model](int row) {
        selection->select(model->index(row, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    auto progress = [this](int done, int total) {
        StatusPanel(5)->setText(LangText("ModifiedLng", LanguageIndex()) + QString::number(done) +
                                QLatin1Char('\\') + QString::number(total));
        RunProgress->setRange(0, total);
        RunProgress->setValue(done);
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
    connect(batch_, &BatchRun::Finished, this, &TPixoltForm::FinishBatch, Qt::QueuedConnection);
    RunProgress->setRange(0, batch_->RowCount());
    RunProgress->setValue(0);
    ShowRunControls(true);
    batch_->Start();
}

void TPixoltForm::ShowRunControls(bool running) {
    RunProgress->setVisible(running);
    LayoutPanels();
    ResizeButton->setText(
        LangText(running ? "StopConvertLng" : "StartConvertLVLng", LanguageIndex()));
    ResizeButton->setEnabled(true);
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
    WindowImage->Clear();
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
    if (!run->Failures().empty()) {
        const QString failures =
            FailedRowsText(run->Failures(), run->RowCount(), run->Written(), lang, kFailuresShown);
        ErrorMessage(LangText("ErrorMesLng", lang),
                     stopped.isEmpty() ? failures : stopped + QLatin1Char('\n') + failures);
    } else if (!stopped.isEmpty()) {
        CurrentDesktop().ShowMessage(this, Desktop::Icon::Information,
                                     LangText("InformationLVLng", lang), stopped, true);
    }
    // Renders of rows a skip-all left behind may still be finishing.
    run->deleteLater();
}

} // namespace pixolt
